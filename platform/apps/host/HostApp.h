#pragma once
// A host app standing in for any app that shows a keyboard: at its start the keyboard framework
// and the substrate loader run, then each build reports the keyboard as one line of JSON.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/deviceimage/DeviceModel.h"
#include "platform/foundation/Result.h"
#include "platform/system/LibraryLoader.h"
#include "platform/system/ViewTreeJSON.h"

namespace kt8 {

struct HostOptions {
    std::filesystem::path device;
    DeviceModel model = DeviceModel::Phone;
    std::set<std::string> absentClasses;  // keyboard classes this system's framework lacks
};

struct BuildRequest {
    int orientation = 1;
    std::optional<CGRect> backdropFrame;
    std::optional<std::filesystem::path> screenshot;
};

class HostApp {
public:
    explicit HostApp(const HostOptions& options);

    // One keyboard build: the JSON line, or why the screenshot failed.
    Result<std::string> build(const BuildRequest& request);

    const std::vector<LoadedLibrary>& libraries() const { return libraries_; }

private:
    JsonValue globalisSwitchJSON() const;

    DeviceTraits traits_;
    std::vector<LoadedLibrary> libraries_;
};

}  // namespace kt8

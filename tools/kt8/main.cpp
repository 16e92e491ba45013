// kt8: the front door to the simulated device — lay out devices, start host apps, run the
// settings app.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "platform/apps/host/HostCommandLine.h"
#include "platform/deviceimage/DeviceLayout.h"
#include "platform/device/DeviceModelOption.h"
#include "platform/deviceimage/PhotoAlbum.h"
#include "platform/foundation/InstallFolder.h"
#include "tools/crop/CropCommandLine.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "kt8";

constexpr const char* kScriptLanguage =
    "A script has one command a line:\n"
    "  home | open \"APP\" | quit \"APP\" | turn portrait|landscape | screenshot FILE\n"
    "  tap \"TEXT\" [at FX,FY] | tap X,Y | drag X1,Y1 X2,Y2 [STEPS] | pinch SCALE [at X,Y]\n"
    "  rotate RADIANS [at X,Y] | scroll DY [at X,Y] | slide \"TEXT\" FRACTION | pick \"FILENAME\"\n"
    "  type \"TEXT\" | wait | expect-alert \"TITLE\" | expect-title \"TEXT\" | expect-text \"LABEL\" \"TEXT\"\n"
    "  press \"TEXT\" | press X,Y | move X,Y | release | idle SECONDS | dump FILE\n"
    "Screenshots and dumps with relative names go to the current folder.";

// Callers return the result as kt8's exit status, hence the "return fail(...)" form throughout.
int fail(const std::string& reason) { return kt8::cli::fail(kName, reason); }

// An absolute or relative PATH lookup plays no part: "kt8-device" is bin/kt8-device under the
// install folder. The tour script is found the same way.
fs::path program(const std::string& name) { return kt8::installFolder() / "bin" / name; }

kt8::InstallSources installSources() { return {kt8::installFolder() / "lib"}; }

// A folder the user names must already hold a device and is never laid out here; only the default
// device may be. The given path comes back as typed, so a relative one stays relative to the
// current folder.
kt8::Result<fs::path> resolveDevice(const std::optional<std::string>& given) {
    if (given) {
        if (!kt8::readDeviceInfo(*given))
            return kt8::Error("no device at " + *given + " (make one with: kt8 device create " + *given + ")");
        return fs::path(*given);
    }
    auto device = kt8::defaultDevice(installSources());
    if (!device) return kt8::Error("cannot lay out the default device: " + device.error());
    return device;
}

// Replaces kt8 with `path` given `args`; only returns, with a message, when it cannot start.
int replaceWith(const fs::path& path, std::vector<std::string> args) {
    // By convention a program's first argument is its own path; callers pass only what follows it.
    args.insert(args.begin(), path.string());
    // These pointers lead into the strings of args, so args must not change from here on. That is
    // why the path is inserted before the loop: inserting later could move the strings and leave
    // the pointers dangling.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    return fail("cannot start " + path.string() + ": " + std::strerror(errno));
}

// What "device create" reads. The model is held apart from info because the option may be absent;
// deviceCreate copies it in only when it was given, while --arch writes straight into info.
struct CreateRequest {
    std::string root;
    kt8::DeviceInfo info;
    std::optional<kt8::DeviceModel> model;
    bool bigPhoto = false;
};

// The returned subcommand is what main tests after the parse to see whether it was chosen. The
// options refer to the fields of into, which must stay alive until then.
CLI::App* addCreate(CLI::App& device, CreateRequest& into) {
    CLI::App* command = device.add_subcommand("create", "lay out a fresh device");
    command->add_option("DIR", into.root, "the device's folder, which must not hold a device yet")->required();
    command
        ->add_option("--arch", into.info.dataModel,
                     "its data model (64 by default; the settings app is 32-bit on either)")
        ->check(kt8::cli::oneOf({"32", "64"}))
        ->type_name("32|64");
    kt8::addDeviceModelOption(*command, into.model, "its kind (a phone by default)");
    command->add_flag("--big-photo", into.bigPhoto, "add a 12-megapixel camera-like photo to the album");
    return command;
}

int deviceCreate(CreateRequest request) {
    // Without --model the one DeviceInfo starts with stands.
    if (request.model) request.info.model = *request.model;
    const auto photos = request.bigPhoto ? kt8::SamplePhotoSet::WithBigPhoto : kt8::SamplePhotoSet::Standard;
    if (const auto created = kt8::createDevice(request.root, request.info, installSources(), photos); !created)
        return fail(created.error());
    std::cout << "device laid out at " << request.root << " (" << kt8::traitsOf(request.info.model).name << ", "
              << request.info.dataModel << "-bit)\n";
    return 0;
}

// An empty device means the default one, as resolveDevice reads it.
struct AddPhotoRequest {
    std::string file;
    std::optional<std::string> device;
};

void addDeviceOption(CLI::App& command, std::optional<std::string>& into) {
    command.add_option("--device", into, "the device's folder (the embedded default device by default)")
        ->type_name("DIR");
}

CLI::App* addAddPhoto(CLI::App& device, AddPhotoRequest& into) {
    CLI::App* command =
        device.add_subcommand("add-photo", "copy a PNG or JPEG into the device's album under its own name");
    command->add_option("FILE", into.file, "the picture")->required();
    addDeviceOption(*command, into.device);
    return command;
}

// The device is resolved before the picture is looked at, so a first use without --device can lay
// out the default device even if the picture is then refused.
int deviceAddPhoto(const AddPhotoRequest& request) {
    const auto root = resolveDevice(request.device);
    if (!root) return fail(root.error());
    const auto added = kt8::addPhotoToAlbum(request.file, *root);
    if (!added) return fail(added.error());
    std::cout << "added " << *added << "\n";
    return 0;
}

// The device and arch are used by kt8 itself to choose the host program; arch stays empty unless
// given, so that the data model is compared only when the user asked for one.
struct HostRequest {
    std::optional<std::string> device;
    std::optional<int> arch;
    kt8::HostCommandLine host;  // read here only to stop a bad one before a device is touched
};

CLI::App* addHost(CLI::App& front, HostRequest& into) {
    CLI::App* command = front.add_subcommand(
        "host", "start an app that shows a keyboard, as any app does, and print the keyboard as a line of JSON");
    addDeviceOption(*command, into.device);
    command->add_option("--arch", into.arch, "the host's data model, which must be the device's")
        ->check(kt8::cli::oneOf({"32", "64"}))
        ->type_name("32|64");
    kt8::addHostOptions(*command, into.host);
    return command;
}

// Hosts are built once per data model; the one matching the device's library runs.
int host(const HostRequest& request, const std::vector<std::string>& hostArguments) {
    const auto root = resolveDevice(request.device);
    if (!root) return fail(root.error());
    // The device decides the data model; --arch can only agree with it or stop the command.
    const int dataModel = kt8::readDeviceInfo(*root)->dataModel;
    // The device's hook library is built for its own data model; a host of the other model
    // would read every CGFloat and BOOL of it wrongly.
    if (request.arch && *request.arch != dataModel)
        return fail("the device at " + root->string() + " is " + std::to_string(dataModel) +
                    "-bit; its keyboard host is " + std::to_string(dataModel) + "-bit (--arch " +
                    std::to_string(dataModel) + ", or leave --arch out)");
    // The resolved folder is passed on even when --device was left out, so the host opens the very
    // device whose data model was read above.
    std::vector<std::string> args = {"--device", root->string()};
    args.insert(args.end(), hostArguments.begin(), hostArguments.end());
    // A device with data model 32 starts kt8-host32, one with 64 starts kt8-host64.
    return replaceWith(program("kt8-host" + std::to_string(dataModel)), std::move(args));
}

// Either variable is enough, and one that is set but empty counts as unset. Only the environment
// is read; no connection to a display is tried.
bool haveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// Shared by run and settings. Each empty field has a meaning of its own: the default device, no
// script to play, and the device's own screen.
struct DeviceOptions {
    std::optional<std::string> device, script;
    std::optional<kt8::DeviceModel> model;
};

CLI::App* addDeviceCommand(CLI::App& front, const std::string& name, const std::string& about, DeviceOptions& into) {
    CLI::App* command = front.add_subcommand(name, about);
    addDeviceOption(*command, into.device);
    kt8::addDeviceModelOption(*command, into.model, "the screen (by default the device's own)");
    command->add_option("--script", into.script, "play this script without a window")->type_name("FILE");
    command->footer(kScriptLanguage);
    return command;
}

// Replaces kt8 with the device process on `root`, the settings app in front; with a script it
// plays the script without a window.
int startDevice(const fs::path& root, const DeviceOptions& options) {
    // Both paths are made absolute against the current folder: a script given as a.txt in /work is
    // passed on as /work/a.txt.
    std::vector<std::string> args = {"--device", fs::absolute(root).string()};
    // The model travels by name and only when asked for, which leaves the choice to the device
    // otherwise.
    if (options.model) args.insert(args.end(), {"--model", kt8::traitsOf(*options.model).name});
    if (options.script) args.insert(args.end(), {"--script", fs::absolute(*options.script).string()});
    return replaceWith(program("kt8-device"), std::move(args));
}

// Without a display, a tour of both roads on a device of its own, so that the default device's
// settings stay as the person left them; the screenshots stay in a folder of their own.
int tour(const DeviceOptions& options) {
    // mkdtemp replaces the six X's in place, so it needs this writable string, and folder holds
    // the real name afterwards.
    std::string folder = (fs::temp_directory_path() / "kt8-tour-XXXXXX").string();
    // The change of folder is tried only once the folder exists. It survives execv, so the
    // relative screenshot names in the script land here.
    if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0)
        return fail("cannot make a folder for the tour: " + std::string(std::strerror(errno)));
    const fs::path device = fs::path(folder) / "device";
    kt8::DeviceInfo info;
    if (options.model) info.model = *options.model;
    if (const auto created = kt8::createDevice(device, info, installSources()); !created) return fail(created.error());
    // The copy keeps --model, so the tour's device is both laid out and shown as that model.
    // startDevice takes the folder from its first argument, not from these options.
    DeviceOptions played = options;
    played.script = program("tour.kt8script").string();
    // The flush is needed because a successful execv discards whatever still sits in the stream's
    // buffer, and the person would not learn where the screenshots are.
    std::cout << "no display: playing the tour " << *played.script << " on a device of its own\nscreenshots: " << folder
              << "\n"
              << std::flush;
    return startDevice(device, played);
}

// The tour is chosen before any device is resolved, so it does not lay out the default one. A
// script needs no display, and a display needs no script.
int run(const DeviceOptions& options) {
    if (!options.script && !haveDisplay()) return tour(options);
    const auto root = resolveDevice(options.device);
    if (!root) return fail(root.error());
    return startDevice(*root, options);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App command(
        "The front door to the simulated device: lay out devices, start keyboard hosts, run the settings "
        "app.",
        kName);
    // Exactly one command must be given; the end of main relies on this.
    command.require_subcommand(1);

    CLI::App* device = command.add_subcommand("device", "lay out a device, or add a photo to its album");
    device->require_subcommand(1);
    // Each command fills a request of its own. These objects are declared here, not in the
    // helpers, because the options write into them during the parse below.
    CreateRequest create;
    CLI::App* createCommand = addCreate(*device, create);
    AddPhotoRequest addPhoto;
    CLI::App* addPhotoCommand = addAddPhoto(*device, addPhoto);

    kt8::CropRequest crop;  // read here only to stop a bad one before kt8-crop starts
    CLI::App* cropCommand = command.add_subcommand("crop", kt8::kCropAbout);
    kt8::addCropOptions(*cropCommand, crop);

    HostRequest hostRequest;
    CLI::App* hostCommand = addHost(command, hostRequest);

    DeviceOptions runOptions, settingsOptions;
    CLI::App* runCommand = addDeviceCommand(
        command, "run",
        "the device in a window, the settings app in front; with --script, play a device script without a window; "
        "with neither a script nor a display, play a tour on a device of its own",
        runOptions);
    CLI::App* settingsCommand = addDeviceCommand(
        command, "settings",
        "play a script in the settings app without a window; with a display and no script, open the app in a window",
        settingsOptions);
    // Runs inside the parse, after the options are read, so a missing script is refused before
    // resolveDevice could lay out the default device.
    settingsCommand->callback([&settingsOptions] {
        if (!settingsOptions.script && !haveDisplay())
            throw CLI::ValidationError("--script", "a script is needed, as there is no display for a window");
    });

    // Set last, as a subcommand starts with its parent's footer.
    command.footer(
        "Without --device every command uses the embedded default device, laid out on first use; --model "
        "chooses the screen, by default the device's own.");
    // A value means the run is already over and is the exit status; otherwise the requests are
    // filled and one command was chosen.
    if (const auto ended = kt8::cli::parse(command, argc, argv)) return *ended;
    // A subcommand converts to true when it was given on the command line.
    if (*createCommand) return deviceCreate(create);
    if (*addPhotoCommand) return deviceAddPhoto(addPhoto);
    // The crop runs in its own program, built in the settings app's data model like the app.
    if (*cropCommand) return replaceWith(program("kt8-crop"), kt8::cli::givenArguments(*cropCommand));
    // The two options named here are those host deals with itself: it adds the resolved --device
    // and turns the data model into the choice of program.
    if (*hostCommand) return host(hostRequest, kt8::cli::givenArguments(*hostCommand, {"--device", "--arch"}));
    if (*runCommand) return run(runOptions);
    // Only settings is left at this point, so it needs no test; a new command must be handled
    // above this line. Unlike run, it never turns to the tour, as the callback has already refused
    // the case of neither script nor display.
    const auto root = resolveDevice(settingsOptions.device);
    if (!root) return fail(root.error());
    return startDevice(*root, settingsOptions);
}

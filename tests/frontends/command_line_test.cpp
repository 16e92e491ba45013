// Every program's command line: --help and -h print the usage of the command asked about and
// stop there, and a bad argument stops the program with its name and what is wrong, before a
// device or a folder is made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "tests/support/HostProcess.h"
#include "tests/support/Json.h"
#include "tests/support/TestDevice.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own that the programs run in, with the default device's home in it, so
// that whatever a command would lay out lands there.
class CommandLine : public ::testing::Test {
protected:
    // Only `work` is made. The data and home folders are left out on purpose, so that their
    // appearance shows that a program laid something out.
    CommandLine() { fs::create_directories(folder / "work"); }
    // Each test gets its own fixture object, so its folder goes with it and nothing carries over
    // to the next test.
    ~CommandLine() override { fs::remove_all(folder); }

    // `words` run without a display, the first word a program of the build; answers the exit
    // status and what it printed on either stream.
    int run(const std::vector<std::string>& words, std::string* output) const {
        // `env` changes into `work`, drops both display variables and sets the two home variables
        // for the child alone, leaving the test process as it was. Relative names such as out.png
        // therefore land in `work`, where expectNothingMade looks.
        std::vector<std::string> argv = {"/usr/bin/env",
                                         "-C",
                                         (folder / "work").string(),
                                         "-u",
                                         "DISPLAY",
                                         "-u",
                                         "WAYLAND_DISPLAY",
                                         "XDG_DATA_HOME=" + (folder / "data").string(),
                                         "HOME=" + (folder / "home").string(),
                                         std::string(KT8_BIN_DIR) + "/" + words.front()};
        // The first word has already become the program's path, so only the rest follows. `words`
        // must hold at least one entry.
        argv.insert(argv.end(), words.begin() + 1, words.end());
        // The tables cannot know the folder's random name, so they write NEW for it. Only a word
        // that is exactly NEW is replaced, not one that merely contains it.
        for (std::string& word : argv)
            if (word == "NEW") word = newDevice.string();
        return kt8::test::runProgram(argv, output);
    }

    // Nothing was laid out: no default device, no device where one was asked for, no file in
    // the folder the program ran in.
    void expectNothingMade() const {
        // `data` and `home` are where the child's XDG_DATA_HOME and HOME point, so a default
        // device would show up under one of them.
        EXPECT_FALSE(fs::exists(folder / "data"));
        EXPECT_FALSE(fs::exists(folder / "home"));
        EXPECT_FALSE(fs::exists(newDevice));
        // This also catches files written under a relative name, such as out.png from a crop that
        // should have been refused.
        EXPECT_TRUE(fs::is_empty(folder / "work"));
    }

    // mkdtemp writes the chosen name over the six X characters in place, which is why the pattern
    // is a mutable string, and it makes the folder at the same time. The unique name keeps tests
    // running side by side apart.
    const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "kt8-command-line-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    // Members are initialised in the order they are declared, so this must stay below `folder`.
    // The path is only named here and never made by the fixture.
    const fs::path newDevice = folder / "new-device";
};

TEST_F(CommandLine, HelpPrintsTheUsageOfTheCommandAskedAboutAndDoesNothingElse) {
    // These lists are shared because an option set is expected under two spellings of a command:
    // `crop` for both `kt8 crop` and `kt8-crop`, `host` for both `kt8 host` and `kt8-host32`.
    const std::vector<std::string> crop = {"PHOTO", "--out", "--scale", "--rotate", "--pan", "--model"};
    const std::vector<std::string> host = {"--orientation", "--screenshot", "--backdrop-frame", "--without-class",
                                           "--stdin"};
    const std::vector<std::string> device = {"--device", "--model", "--script"};
    // `words` is the command line without the help flag, `usage` a full line of the output, and
    // `mentions` words that may stand anywhere in it. Several rows carry complete, valid
    // arguments, such as `kt8 device create NEW`, to show that help wins over doing the work.
    const struct {
        std::vector<std::string> words;
        std::string usage;
        std::vector<std::string> mentions;
    } cases[] = {
        {{"kt8"}, "Usage: kt8 [OPTIONS] SUBCOMMAND", {"device", "crop", "host", "run", "settings"}},
        {{"kt8", "device"}, "Usage: kt8 device [OPTIONS] SUBCOMMAND", {"create", "add-photo"}},
        {{"kt8", "device", "create", "NEW"},
         "Usage: kt8 device create [OPTIONS] DIR",
         {"--arch", "--model", "--big-photo"}},
        {{"kt8", "device", "add-photo", "photo.png"}, "Usage: kt8 device add-photo [OPTIONS] FILE", {"--device"}},
        {{"kt8", "crop", "photo.png", "--out", "out.png"}, "Usage: kt8 crop [OPTIONS] PHOTO", crop},
        {{"kt8", "host", "--device", "NEW"}, "Usage: kt8 host [OPTIONS]", host},
        {{"kt8", "host", "--arch", "32"}, "Usage: kt8 host [OPTIONS]", {"--device", "--arch"}},
        {{"kt8", "run"}, "Usage: kt8 run [OPTIONS]", device},
        {{"kt8", "settings"}, "Usage: kt8 settings [OPTIONS]", {"--device", "--model", "--script", "expect-alert"}},
        {{"kt8-crop"}, "Usage: kt8-crop [OPTIONS] PHOTO", crop},
        {{"kt8-host32"}, "Usage: kt8-host32 [OPTIONS]", host},
        {{"kt8-host64", "--device", "NEW"}, "Usage: kt8-host64 [OPTIONS]", {"--device", "--stdin"}},
        {{"kt8-device"}, "Usage: kt8-device [OPTIONS]", {"--device", "--model", "--open", "--script"}},
    };
    for (const auto& c : cases) {
        // Both spellings run against each row, so a row costs two processes.
        for (const std::string help : {"--help", "-h"}) {
            std::vector<std::string> words = c.words;
            // Help comes last, after arguments that would otherwise make the command act, which is
            // the harder place for it to be noticed.
            words.push_back(help);
            SCOPED_TRACE(::testing::PrintToString(words));
            std::string output;
            EXPECT_EQ(run(words, &output), 0) << output;
            // The added line break pins the end of the usage line: `Usage: kt8 device [OPTIONS]
            // SUBCOMMAND` would not match if more words followed it.
            EXPECT_NE(output.find(c.usage + "\n"), std::string::npos) << output;
            for (const std::string& word : c.mentions) EXPECT_NE(output.find(word), std::string::npos) << word;
            // Checked after each run and inside the trace, so a stray folder is blamed on the
            // command line that made it.
            expectNothingMade();
        }
    }
}

TEST_F(CommandLine, ABadArgumentIsNamedWithWhatIsWrongAndStopsTheProgramBeforeItMakesAnything) {
    // Rows cover what can go wrong at each level: a missing or unknown command, a missing value, a
    // value out of range or of the wrong form, an extra argument and an unknown option. Many use
    // NEW with otherwise valid words, so a program that acted before checking would leave a folder
    // behind.
    const struct {
        std::vector<std::string> words;
        std::string says;  // the first line: the command the words reached, and what is wrong
    } cases[] = {
        {{"kt8"}, "kt8: a command is needed: device, crop, host, run or settings"},
        {{"kt8", "frobnicate"}, "kt8: the command must be device, crop, host, run or settings, not \"frobnicate\""},
        {{"kt8", "device"}, "kt8 device: a command is needed: create or add-photo"},
        {{"kt8", "device", "create"}, "kt8 device create: DIR is required"},
        {{"kt8", "device", "create", "NEW", "--arch"}, "kt8 device create: --arch: 1 required 32|64 missing"},
        {{"kt8", "device", "create", "NEW", "--arch", "16"}, "kt8 device create: --arch: must be 32 or 64, not \"16\""},
        {{"kt8", "device", "create", "NEW", "--model", "watch"},
         "kt8 device create: --model: must be phone or pad, not \"watch\""},
        {{"kt8", "device", "create", "NEW", "--big-photo", "--giant"}, "kt8 device create: unknown option --giant"},
        {{"kt8", "device", "add-photo"}, "kt8 device add-photo: FILE is required"},
        {{"kt8", "device", "add-photo", "photo.png", "--device"},
         "kt8 device add-photo: --device: 1 required DIR missing"},
        {{"kt8", "device", "add-photo", "a.png", "b.png"}, "kt8 device add-photo: unexpected argument \"b.png\""},
        {{"kt8", "crop", "photo.png"}, "kt8 crop: --out is required"},
        {{"kt8", "crop", "photo.png", "--out"}, "kt8 crop: --out: 1 required FILE missing"},
        {{"kt8", "crop", "--out", "out.png"}, "kt8 crop: PHOTO is required"},
        {{"kt8", "crop", "photo.png", "--out", "out.png", "--scale", "0"},
         "kt8 crop: --scale: must be a number above 0, not \"0\""},
        {{"kt8", "crop", "photo.png", "--out", "out.png", "--scale", "-2"},
         "kt8 crop: --scale: must be a number above 0, not \"-2\""},
        {{"kt8", "crop", "photo.png", "--out", "out.png", "--scale", "inf"},
         "kt8 crop: --scale: must be a number above 0, not \"inf\""},
        {{"kt8", "crop", "photo.png", "--out", "out.png", "--rotate", "a quarter"},
         "kt8 crop: --rotate: must be a number, not \"a quarter\""},
        {{"kt8", "crop", "photo.png", "--out", "out.png", "--pan", "5"},
         "kt8 crop: --pan: must be DX,DY, 2 numbers with commas between, not \"5\""},
        {{"kt8", "crop", "photo.png", "--out", "out.png", "--pan", "5,"},
         "kt8 crop: --pan: must be DX,DY, 2 numbers with commas between, not \"5,\""},
        {{"kt8", "crop", "photo.png", "--out", "out.png", "--pan", "1,2,3"},
         "kt8 crop: --pan: must be DX,DY, 2 numbers with commas between, not \"1,2,3\""},
        {{"kt8", "crop", "photo.png", "--out", "out.png", "--model", "watch"},
         "kt8 crop: --model: must be phone or pad, not \"watch\""},
        {{"kt8", "crop", "photo.png", "--out", "out.png", "--zoom", "2"}, "kt8 crop: unknown option --zoom"},
        {{"kt8", "host", "--arch"}, "kt8 host: --arch: 1 required 32|64 missing"},
        {{"kt8", "host", "--arch", "16"}, "kt8 host: --arch: must be 32 or 64, not \"16\""},
        {{"kt8", "host", "--orientation", "sideways"},
         "kt8 host: --orientation: must be portrait or landscape, not \"sideways\""},
        {{"kt8", "host", "--backdrop-frame", "0,0,320"},
         "kt8 host: --backdrop-frame: must be X,Y,W,H, 4 numbers with commas between, not \"0,0,320\""},
        {{"kt8", "host", "--screenshot"}, "kt8 host: --screenshot: 1 required FILE missing"},
        {{"kt8", "host", "--nonsense"}, "kt8 host: unknown option --nonsense"},
        {{"kt8", "run", "--device"}, "kt8 run: --device: 1 required DIR missing"},
        {{"kt8", "run", "--speed", "2"}, "kt8 run: unknown option --speed"},
        {{"kt8", "run", "--model", "watch"}, "kt8 run: --model: must be phone or pad, not \"watch\""},
        {{"kt8", "settings", "--script"}, "kt8 settings: --script: 1 required FILE missing"},
        {{"kt8", "settings"}, "kt8 settings: --script: a script is needed, as there is no display for a window"},
        {{"kt8-crop", "photo.png", "--out", "out.png", "--pan", "x,y"},
         "kt8-crop: --pan: must be DX,DY, 2 numbers with commas between, not \"x,y\""},
        {{"kt8-host64"}, "kt8-host64: --device is required"},
        {{"kt8-host32", "--screenshot"}, "kt8-host32: --screenshot: 1 required FILE missing"},
        {{"kt8-host64", "--device", "NEW", "--orientation", "upside-down"},
         "kt8-host64: --orientation: must be portrait or landscape, not \"upside-down\""},
        {{"kt8-host64", "--device", "NEW", "--nonsense"}, "kt8-host64: unknown option --nonsense"},
        {{"kt8-device"}, "kt8-device: --device is required"},
        {{"kt8-device", "--device", "NEW", "--script"}, "kt8-device: --script: 1 required FILE missing"},
        {{"kt8-device", "--device", "NEW", "--model", "watch"},
         "kt8-device: --model: must be phone or pad, not \"watch\""},
        {{"kt8-device", "--device", "NEW", "--speed", "2"}, "kt8-device: unknown option --speed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        std::string output;
        // Status 2 marks a bad command line, apart from the 0 that help gives.
        EXPECT_EQ(run(c.words, &output), 2) << output;
        // Everything before the first colon and space is the command. From `kt8 crop: --scale:
        // must be a number above 0, not "0"` this takes `kt8 crop`, as the later colon is not
        // looked at.
        const std::string command = c.says.substr(0, c.says.find(": "));
        // The whole output is compared, so the complaint and the hint must be all that is printed,
        // and the hint must name the command reached, as in `Run "kt8 crop --help" for the usage.`
        EXPECT_EQ(output, c.says + "\nRun \"" + command + " --help\" for the usage.\n");
        expectNothingMade();
    }
}

// `kt8 host` reads the host's options only to stop a bad one before it touches a device; the host
// gets each of them as it was given, a repeated one and a value with a leading minus too.
TEST(CommandLineHandedOn, TheKeyboardHostGetsEveryOptionAsGiven) {
    // Here the host really runs, so the test needs a device that exists instead of the fixture
    // that checks for none.
    const kt8::test::TestDevice device(64);
    // Runs the host with these options and answers the JSON it prints. ASSERT macros cannot be
    // used in a function that returns a value, so a missing report is recorded as a failure and
    // answered with nullopt, which the callers assert on.
    const auto keyboardOf = [&](const std::vector<std::string>& options) -> std::optional<kt8::test::Json> {
        std::vector<std::string> argv = {std::string(KT8_BIN_DIR) + "/kt8", "host", "--device", device.root().string()};
        argv.insert(argv.end(), options.begin(), options.end());
        std::string output;
        EXPECT_EQ(kt8::test::runProgram(argv, &output), 0) << output;
        std::istringstream lines(output);
        // The report is taken to be the first line that opens with a brace; lines printed before
        // it are skipped.
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("{")) return kt8::test::parseJson(line);
        ADD_FAILURE() << "no keyboard in: " << output;
        return std::nullopt;
    };

    const fs::path shot = device.root() / "shot.png";
    // The frame's value starts with a minus and is a word of its own, so both `kt8` and the host
    // must take it as the option's value and not as another option.
    const auto turned = keyboardOf({"--arch", "64", "--orientation", "landscape", "--backdrop-frame", "-10,0,300,100",
                                    "--screenshot", shot.string()});
    ASSERT_TRUE(turned);
    // The report gives the orientation as a number, and landscape arrives as 3.
    EXPECT_EQ((*turned)["orientation"].number(), 3);
    EXPECT_EQ((*turned)["backdrop"]["frame"].numbers(), (std::vector<double>{-10, 0, 300, 100}));
    EXPECT_TRUE(fs::exists(shot));

    // The same option comes twice, once with its value as the next word and once joined by an
    // equals sign. Each must survive: losing the first would leave a keyboard that logs, and
    // losing the second would leave a backdrop in the report.
    const auto bare = keyboardOf({"--without-class", "UIKeyboard", "--without-class=UIKBInputBackdropView"});
    ASSERT_TRUE(bare);
    EXPECT_TRUE((*bare)["log"].array().empty()) << "no keyboard class, so nothing of it logged";
    EXPECT_TRUE((*bare)["backdrop"].isNull()) << "no backdrop class";
}

}  // namespace

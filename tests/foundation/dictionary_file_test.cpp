// Dictionaries read from property-list files in any form and written back in the XML form,
// keeping what the writer never knew about.
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "tests/support/PlatformTest.h"

namespace {

// Loads dictionaries from property-list files in binary, XML and OpenStep form, and writes them
// back as XML. Python's plistlib makes the binary sample and dumps a written file, so the
// platform's reader and writer are checked against another implementation and not only against
// each other. The fixture holds one settings path, which the tests reach by its device name
// through the platform and by its host name through the helpers. Failure cases check that nothing
// is returned, or that the old file survives.
constexpr const char* kSettings = "/var/mobile/Library/Preferences/com.test.settings.plist";

class DictionaryFileTest : public platform_test::DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        // Makes the folder but not the file, and keeps the host path that matches kSettings.
        settingsFile = prepareFolderFor(kSettings);
    }

    // plistlib writes its sample dictionary to the settings file in `form`.
    void writeSample(const char* form) const {
        // The path is quoted so that spaces in it don't split it into several arguments.
        platform_test::runPlistlib(std::string("sample ") + form + " '" + settingsFile.string() + "'");
    }

    std::filesystem::path settingsFile;
    // Keeps autoreleased dictionaries and the values taken from them alive until the test is over.
    NSAutoreleasePool pool;
};

// Gives null when the value is of another type, so a non-null result also proves the type. The
// pointer is borrowed from the dictionary and must not outlive it.
template <class T>
const T* valueAs(const NSDictionary* dict, const char* key) {
    return dynamic_cast<const T*>(dict->valueForKey(NSString::stringWithUTF8String(key)));
}

}  // namespace

TEST_F(DictionaryFileTest, NothingFromAFileThatIsNotADictionary) {
    const struct {
        const char* what;
        const char* contents;  // null: no file at all
    } cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"damaged XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><real>1"},
        {"binary header only", "bplist00"},
        {"array root", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><real>1</real></array></plist>"},
        {"string root", "\"just text\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file; without this a case with null contents would find a
        // leftover instead of a missing file.
        std::filesystem::remove(settingsFile);
        if (c.contents) platform_test::writeFile(settingsFile, c.contents);
        EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(NSString::stringWithUTF8String(kSettings)), nullptr);
        // The initialiser must also give null and not an empty dictionary, so callers have to test
        // its result before using it.
        EXPECT_EQ(NSMutableDictionary::alloc()->initWithContentsOfFile(NSString::stringWithUTF8String(kSettings)),
                  nullptr);
    }
    EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(nullptr), nullptr);
}

TEST_F(DictionaryFileTest, ReadsTheBinaryForm) {
    writeSample("binary");
    const NSDictionary* dict = NSDictionary::dictionaryWithContentsOfFile(NSString::stringWithUTF8String(kSettings));
    ASSERT_NE(dict, nullptr);
    // The sample's twelve keys; the load-and-write test below ends with thirteen after adding "g".
    EXPECT_EQ(dict->count(), 12u);

    ASSERT_NE(valueAs<NSNumber>(dict, "r"), nullptr);
    EXPECT_TRUE(valueAs<NSNumber>(dict, "r")->isReal());
    // 0.25 has an exact binary form, so comparing with equality is sound.
    EXPECT_EQ(valueAs<NSNumber>(dict, "r")->floatValue(), 0.25f);
    ASSERT_NE(valueAs<NSString>(dict, "open"), nullptr);
    EXPECT_EQ(valueAs<NSString>(dict, "open")->string(), "1");
    EXPECT_EQ(valueAs<NSString>(dict, "name")->string(), "h\xc3\xa9llo");
    // 2 to the power 40 doesn't fit in 32 bits, so an integer narrowed on the way in would show
    // here.
    EXPECT_EQ(valueAs<NSNumber>(dict, "big")->storage(), NSNumber::Storage(1LL << 40));
    // A boolean stays distinct from the integer 1 even though both give 1.0 as a float; writing it
    // back as a boolean depends on that.
    EXPECT_TRUE(valueAs<NSNumber>(dict, "yes")->isBoolean());
    EXPECT_EQ(valueAs<NSNumber>(dict, "yes")->floatValue(), 1.0f);
    EXPECT_EQ(valueAs<NSData>(dict, "blob")->bytes(), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    // Seconds from the start of 2001 UTC to 2024-02-29 12:30:05: 8459 days of 86400 seconds make
    // 730857600, plus 45005 for the time of day.
    EXPECT_EQ(valueAs<NSDate>(dict, "saved")->timeIntervalSinceReferenceDate(), 730902605.0);
    ASSERT_NE(valueAs<NSArray>(dict, "list"), nullptr);
    EXPECT_EQ(valueAs<NSArray>(dict, "list")->count(), 3u);
    const auto* nested = valueAs<NSDictionary>(dict, "nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(valueAs<NSDictionary>(nested, "deeper"), nullptr);
}

// Plain values in this form carry no number type, so r and open arrive as strings, and the number
// comes from the string's floatValue().
TEST_F(DictionaryFileTest, ReadsTheOpenStepForm) {
    platform_test::writeFile(settingsFile,
                             "{\n  r = 0.5;\n  open = 1;\n  \"a name\" = \"two words\";\n  list = (x, y);\n}\n");
    NSMutableDictionary* dict =
        NSMutableDictionary::alloc()->initWithContentsOfFile(NSString::stringWithUTF8String(kSettings));
    ASSERT_NE(dict, nullptr);
    // Takes over the reference that alloc() gave, so the dictionary is released when the test
    // ends.
    Ref<NSMutableDictionary> owner = adopt(dict);
    EXPECT_EQ(dict->count(), 4u);
    EXPECT_EQ(valueAs<NSString>(dict, "r")->floatValue(), 0.5f);
    EXPECT_EQ(valueAs<NSString>(dict, "open")->string(), "1");
    EXPECT_EQ(valueAs<NSString>(dict, "a name")->string(), "two words");
    EXPECT_EQ(valueAs<NSArray>(dict, "list")->count(), 2u);
}

// A changed number, a changed string and a new key go into a loaded dictionary, and everything
// else has to come through the write with its value and type.
TEST_F(DictionaryFileTest, LoadChangeWriteKeepsUnknownKeysAndTheirTypes) {
    writeSample("binary");
    Ref<NSMutableDictionary> dict =
        adopt(NSMutableDictionary::alloc()->initWithContentsOfFile(NSString::stringWithUTF8String(kSettings)));
    ASSERT_TRUE(dict);
    // The sample holds 0.25 here and "1" under open, so the dump can tell new values from old.
    dict->setObject(NSNumber::numberWithFloat(0.5f), "r"_ns);
    dict->setObject("0"_ns, "open"_ns);
    dict->setObject(NSNumber::numberWithFloat(1.0f), "g"_ns);
    std::string error;
    ASSERT_TRUE(dict->writeToFile(NSString::stringWithUTF8String(kSettings), &error)) << error;

    // The dump names the type beside each value, so a boolean turned into an integer, or a real
    // into a string, fails the comparison even when the value looks the same. One string covers
    // all thirteen keys, nested ones included.
    EXPECT_EQ(platform_test::runPlistlib("dump '" + settingsFile.string() + "'"),
              "[\"dict\",{"
              "\"big\":[\"integer\",1099511627776],"
              "\"blob\":[\"data\",\"000102ff\"],"
              "\"g\":[\"real\",1.0],"
              "\"list\":[\"array\",[[\"integer\",1],[\"string\",\"two\"],[\"array\",[[\"real\",3.5]]]]],"
              "\"name\":[\"string\",\"h\\u00e9llo\"],"
              "\"negative\":[\"integer\",-7],"
              "\"nested\":[\"dict\",{\"deeper\":[\"dict\",{\"count\":[\"integer\",5],\"flag\":[\"bool\",true]}]}],"
              "\"no\":[\"bool\",false],"
              "\"open\":[\"string\",\"0\"],"
              "\"r\":[\"real\",0.5],"
              "\"saved\":[\"date\",\"2024-02-29T12:30:05\"],"
              "\"tenth\":[\"real\",0.1],"
              "\"yes\":[\"bool\",true]"
              "}]\n");
}

TEST_F(DictionaryFileTest, AValueWithNoPropertyListFormWritesNothing) {
    platform_test::writeFile(settingsFile, "previous");
    Ref<NSMutableDictionary> dict = adopt(NSMutableDictionary::alloc()->initWithCapacity(2));
    dict->setObject("1"_ns, "open"_ns);
    // A bare NSObject is none of the kinds a property list can hold. The valid entry beside it
    // shows that one bad value stops the whole write.
    Ref<NSObject> plain = adopt(NSObject::alloc());
    dict->setObject(plain, "plain"_ns);

    std::string error;
    EXPECT_FALSE(dict->writeToFile(NSString::stringWithUTF8String(kSettings), &error));
    EXPECT_FALSE(error.empty());
    // The old text is intact, so the bad value was found before the file was replaced.
    EXPECT_EQ(platform_test::readFile(settingsFile), "previous");
    // Counts the entries from the first to the default, end, iterator. One means the settings file
    // alone, with no temporary beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(settingsFile.parent_path()), {}), 1);
}

// Fixes the written text byte for byte: the header, a tab before each entry, the closing newline
// and the spelling of reals. One is written as 1 and a half as 0.5, but zero as 0.0.
TEST_F(DictionaryFileTest, WritesThePlatformsXmlForm) {
    Ref<NSMutableDictionary> dict = adopt(NSMutableDictionary::alloc()->initWithCapacity(5));
    dict->setObject(NSNumber::numberWithFloat(1.0f), "a"_ns);
    dict->setObject(NSNumber::numberWithFloat(0.0f), "b"_ns);
    dict->setObject(NSNumber::numberWithFloat(1.0f), "g"_ns);
    dict->setObject("1"_ns, "open"_ns);
    dict->setObject(NSNumber::numberWithFloat(0.5f), "r"_ns);
    EXPECT_EQ(dict->writeToFile(NSString::stringWithUTF8String(kSettings), YES), YES);

    EXPECT_EQ(
        platform_test::readFile(settingsFile),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>a</key>\n"
        "\t<real>1</real>\n"
        "\t<key>b</key>\n"
        "\t<real>0.0</real>\n"
        "\t<key>g</key>\n"
        "\t<real>1</real>\n"
        "\t<key>open</key>\n"
        "\t<string>1</string>\n"
        "\t<key>r</key>\n"
        "\t<real>0.5</real>\n"
        "</dict>\n"
        "</plist>\n");
}

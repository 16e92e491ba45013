#include <gtest/gtest.h>

#include <sstream>

#include "platform/system/Script.h"

namespace {

using namespace kt8::script;

// The stream's default format drops needless digits and exponents, so `-1e1,3` comes back as
// `-10,3` and the tables can be written in that short form.
std::string pointText(const Point& p) {
    std::ostringstream out;
    out << p.x << "," << p.y;
    return out.str();
}

// Without a point this adds nothing, so `pinch 2` and `pinch 2 at 1,2` give different texts and a
// point made up by the parser would show.
std::string atText(const std::optional<Point>& p) { return p ? " at " + pointText(*p) : ""; }

// One canonical line per action, so that a table can say what each line means.
std::string describe(const Action& action) {
    std::ostringstream out;
    if (const auto* a = std::get_if<TapElement>(&action))
        out << "tap [" << a->text << "]" << atText(a->fraction);
    else if (const auto* b = std::get_if<TapPoint>(&action))
        out << "tap " << pointText(b->at);
    else if (const auto* v = std::get_if<PressElement>(&action))
        out << "press [" << v->text << "]";
    else if (const auto* w = std::get_if<PressPoint>(&action))
        out << "press " << pointText(w->at);
    else if (const auto* x = std::get_if<MoveHeld>(&action))
        out << "move " << pointText(x->to);
    else if (std::holds_alternative<Release>(action))
        out << "release";
    else if (const auto* c = std::get_if<Drag>(&action))
        out << "drag " << pointText(c->from) << " " << pointText(c->to) << " " << c->steps;
    else if (const auto* d = std::get_if<Pinch>(&action))
        out << "pinch " << d->scale << atText(d->at);
    else if (const auto* e = std::get_if<Rotate>(&action))
        out << "rotate " << e->radians << atText(e->at);
    else if (const auto* l = std::get_if<Scroll>(&action))
        out << "scroll " << l->dy << atText(l->at);
    else if (const auto* f = std::get_if<Slide>(&action))
        out << "slide [" << f->text << "] " << f->fraction;
    else if (const auto* g = std::get_if<Pick>(&action))
        out << "pick [" << g->fileName << "]";
    else if (std::holds_alternative<Wait>(action))
        out << "wait";
    else if (const auto* h = std::get_if<ExpectAlert>(&action))
        out << "expect-alert [" << h->title << "]";
    else if (const auto* i = std::get_if<ExpectTitle>(&action))
        out << "expect-title [" << i->text << "]";
    else if (const auto* j = std::get_if<Screenshot>(&action))
        out << "screenshot [" << j->file << "]";
    else if (const auto* k = std::get_if<Dump>(&action))
        out << "dump [" << k->file << "]";
    else if (const auto* m = std::get_if<Type>(&action))
        out << "type [" << m->text << "]";
    else if (const auto* n = std::get_if<ExpectText>(&action))
        out << "expect-text [" << n->label << "] [" << n->text << "]";
    else if (std::holds_alternative<Home>(action))
        out << "home";
    else if (const auto* o = std::get_if<Open>(&action))
        out << "open [" << o->app << "]";
    else if (const auto* q = std::get_if<Quit>(&action))
        out << "quit [" << q->app << "]";
    else if (const auto* t = std::get_if<Turn>(&action))
        out << "turn " << (t->to == Orientation::Landscape ? "landscape" : "portrait");
    else if (const auto* u = std::get_if<Idle>(&action))
        out << "idle " << u->seconds;
    return out.str();
}

// A script line and the text describe must give for it.
struct GoodLine {
    const char* line;
    const char* meaning;
};

TEST(ScriptParser, ReadsEveryCommand) {
    const GoodLine cases[] = {
        {R"(tap "Save")", "tap [Save]"},
        {R"(tap "Use Image" at 0.25,1)", "tap [Use Image] at 0.25,1"},
        {R"(tap "say \"hi\" \\ there")", R"(tap [say "hi" \ there])"},
        {R"(tap "")", "tap []"},
        {R"(tap "a # not a comment")", "tap [a # not a comment]"},
        {"tap 10,20.5", "tap 10,20.5"},
        {"tap -1e1,3", "tap -10,3"},
        {"  \ttap 1,2   # trailing comment", "tap 1,2"},
        {R"(press "delete")", "press [delete]"},
        {"press 10,20.5", "press 10,20.5"},
        {"move -5,300", "move -5,300"},
        {"release  # lifts it", "release"},
        {"drag 10,20 30,40", "drag 10,20 30,40 10"},
        {"drag 10,20 30,40 3", "drag 10,20 30,40 3"},
        {"pinch 2", "pinch 2"},
        {"pinch 0.5 at 100,200", "pinch 0.5 at 100,200"},
        {"rotate -1.5707", "rotate -1.5707"},
        {"rotate 0.5 at 1,2", "rotate 0.5 at 1,2"},
        {"scroll 120", "scroll 120"},
        {"scroll -40.5 at 160,300", "scroll -40.5 at 160,300"},
        {R"(slide "Red" 0.75)", "slide [Red] 0.75"},
        {R"(slide "Red" 0)", "slide [Red] 0"},
        {R"(pick "IMG_0001.JPG")", "pick [IMG_0001.JPG]"},
        {"wait", "wait"},
        {R"(expect-alert "Save Success")", "expect-alert [Save Success]"},
        {R"(expect-title "Use Color")", "expect-title [Use Color]"},
        {"screenshot shots/one.png", "screenshot [shots/one.png]"},
        {R"(screenshot "with space.png")", "screenshot [with space.png]"},
        {"dump tree.json", "dump [tree.json]"},
        {R"(type "Hello World 42\n!")", "type [Hello World 42\n!]"},
        {R"(type "say \"hi\"")", R"(type [say "hi"])"},
        {R"(type "")", "type []"},
        {R"(expect-text "note text" "two\nlines")", "expect-text [note text] [two\nlines]"},
        {R"(expect-text "note text" "")", "expect-text [note text] []"},
        {"home", "home"},
        {R"(open "Notes")", "open [Notes]"},
        {R"(quit "Keytint8Settings")", "quit [Keytint8Settings]"},
        {"turn portrait", "turn portrait"},
        {"turn landscape  # on its side", "turn landscape"},
        {"idle 2", "idle 2"},
        {"idle 0.25", "idle 0.25"},
        {"idle 0", "idle 0"},
    };
    for (const GoodLine& c : cases) {
        const Parsed parsed = parse(c.line);
        ASSERT_FALSE(parsed.failure) << c.line << ": " << parsed.failure->message();
        ASSERT_EQ(parsed.commands.size(), 1u) << c.line;
        EXPECT_EQ(describe(parsed.commands[0].action), c.meaning) << c.line;
    }
}

struct BadLine {
    const char* line;
    // Matched anywhere in the reason, so a row pins what matters and leaves the rest of the
    // wording free.
    const char* reason;  // a part of the message
};

TEST(ScriptParser, RefusesBadLinesWithAReason) {
    const BadLine cases[] = {
        {"tapp 1,2", "unknown command `tapp`"},
        {R"("tap" 1,2)", "starts with a command"},
        {"tap", "expected a point"},
        {"tap 1", "expected a point as X,Y, not `1`"},
        {"tap 1,2,3", "not `1,2,3`"},
        {"tap 1,2 3", "unexpected `3`"},
        {"tap 1,nan", "not `1,nan`"},
        {"tap 1e999,2", "not `1e999,2`"},
        {"tap 0x10,2", "not `0x10,2`"},
        {"tap +1,3", "not `+1,3`"},
        {"tap 1,2x", "not `1,2x`"},
        {R"(tap "Save)", "unterminated quoted text"},
        {R"(tap "Sa\ve")", "backslash"},
        {R"(tap "Save"x)", "a space must follow quoted text"},
        {R"(tap Sa"ve")", "a quote inside a word"},
        {R"(tap "Save" at)", "fraction of the element as X,Y"},
        {R"(tap "Save" at 1.5,0)", "within 0..1"},
        {R"(tap "Save" near 1,1)", "unexpected `near`"},
        {"press", "expected a point"},
        {"press 1", "expected a point as X,Y, not `1`"},
        {R"(press "Save" at 0.5,0.5)", "unexpected `at`"},
        {"move", "expected the point to move the finger to as X,Y"},
        {R"(move "Save")", "expected the point to move the finger to as X,Y"},
        {"move 1,2 3,4", "unexpected `3,4`"},
        {"release now", "unexpected `now`"},
        {"drag 1,2", "expected the end point"},
        {"drag 1,2 3,4 0", "within 1..10000"},
        {"drag 1,2 3,4 2.5", "whole"},
        {"drag 1,2 3,4 five", "not `five`"},
        {"pinch", "expected the scale"},
        {"pinch 0", "above 0"},
        {"pinch -2", "within 0..100"},
        {"pinch 2 at", "expected the centre"},
        {"rotate 1e9", "within -1000..1000"},
        {"scroll", "expected the distance in points"},
        {"scroll down", "not `down`"},
        {"scroll 1e5", "within -10000..10000"},
        {"scroll 10 at", "expected the point as X,Y"},
        {"slide Red 0.5", "in double quotes"},
        {R"(slide "Red" 1.5)", "within 0..1"},
        {R"(slide "Red")", "expected the fraction"},
        {"pick IMG.JPG", "in double quotes"},
        {"wait 3", "unexpected `3`"},
        {"expect-alert", "in double quotes"},
        {"expect-title Save", "in double quotes"},
        {"screenshot", "expected a file name"},
        {R"(dump "")", "expected a file name"},
        {"dump a.json b.json", "unexpected `b.json`"},
        {R"(type "a\tb")", "only \\\", \\\\ and \\n may follow a backslash"},
        {"type hello", "expected the text to type in double quotes"},
        {R"(type "a" "b")", "unexpected `b`"},
        {"expect-text \"note text\"", "expected the text it holds in double quotes"},
        {"expect-text note \"x\"", "expected the text view's title in double quotes"},
        {"home now", "unexpected `now`"},
        {"open Notes", "expected the app's name in double quotes"},
        {"quit", "expected the app's name in double quotes"},
        {"turn", "expected portrait or landscape"},
        {"turn sideways", "expected portrait or landscape, not `sideways`"},
        {R"(turn "landscape")", "expected portrait or landscape"},
        {"turn landscape left", "unexpected `left`"},
        {"idle", "expected the seconds"},
        {"idle soon", "not `soon`"},
        {"idle -1", "within 0..3600"},
        {"idle 3601", "within 0..3600"},
        {"idle 1 2", "unexpected `2`"},
    };
    for (const BadLine& c : cases) {
        const Parsed parsed = parse(c.line);
        ASSERT_TRUE(parsed.failure) << c.line;
        EXPECT_TRUE(parsed.commands.empty()) << c.line;
        EXPECT_EQ(parsed.failure->line, 1) << c.line;
        EXPECT_NE(parsed.failure->reason.find(c.reason), std::string::npos)
            << c.line << " gave: " << parsed.failure->reason;
    }
}

TEST(ScriptParser, NumbersLinesPastCommentsBlanksAndCarriageReturns) {
    const Parsed good = parse("# a script\r\n\r\ntap 1,2\r\n   \n\twait\n");
    ASSERT_FALSE(good.failure);
    ASSERT_EQ(good.commands.size(), 2u);
    EXPECT_EQ(good.commands[0].line, 3);
    // The carriage return before the line break is not part of the text, which is what messages
    // quote.
    EXPECT_EQ(good.commands[0].text, "tap 1,2");
    EXPECT_EQ(good.commands[1].line, 5);

    const Parsed bad = parse("# a script\n\ntap 1,2\nwait\npinch zero\nwait\n");
    ASSERT_TRUE(bad.failure);
    EXPECT_EQ(bad.failure->message(), "line 5 `pinch zero`: expected the scale as a number, not `zero`");
}

// Lines far longer than any buffer keep their meaning; a reason quotes only their start.
TEST(ScriptParser, LongLinesKeepTheirMeaningAndAReasonQuotesTheirStart) {
    // 17000 characters are enough to show a cut-off anywhere on the way, since the whole text is
    // compared below.
    const std::string text(17000, 'a');
    const Parsed typed = parse("type \"" + text + "\"\n");
    ASSERT_FALSE(typed.failure) << typed.failure->message();
    ASSERT_EQ(typed.commands.size(), 1u);
    // Checked first because std::get throws when the action is of another kind.
    ASSERT_TRUE(std::holds_alternative<Type>(typed.commands[0].action));
    EXPECT_EQ(std::get<Type>(typed.commands[0].action).text, text);

    // The second coordinate has 17001 digits, far beyond what a double can hold, so the point is
    // refused. The word is 17005 bytes long, and the line with `tap ` before it 17009.
    const std::string word = "160,3" + std::string(17000, '9');
    const Parsed tap = parse("tap " + word + "\n");
    ASSERT_TRUE(tap.failure);
    // The quote keeps 60 characters: the 9 of `tap 160,3` and 51 nines. The word is cut at 60 as
    // well, and each quote then gives its own full length in bytes.
    const std::string shown = "tap 160,3" + std::string(51, '9') + "… (17009 bytes)";
    EXPECT_EQ(tap.failure->message(),
              "line 1 `" + shown + "`: expected a point as X,Y, not `" + word.substr(0, 60) + "… (17005 bytes)`");
}

TEST(ScriptParser, AnEmptyScriptHasNoCommands) {
    // No text at all, line breaks alone, a comment and mere spaces are all valid scripts with
    // nothing to do, not failures.
    for (const char* source : {"", "\n\n", "# only a comment\n", "   "}) {
        const Parsed parsed = parse(source);
        EXPECT_FALSE(parsed.failure) << source;
        EXPECT_TRUE(parsed.commands.empty()) << source;
    }
}

TEST(ScriptParser, OnlyCommandsForTheDeviceAreDeviceActions) {
    // The first five lines are for the device and the last three for the app. `idle` and `wait`
    // sound alike but fall on different sides.
    const Parsed parsed =
        parse("home\nopen \"Notes\"\nquit \"Notes\"\nturn landscape\nidle 1\ntap 1,2\ntype \"a\"\nwait\n");
    ASSERT_FALSE(parsed.failure);
    // One entry per command in script order, so a mismatch shows which command was sorted wrongly.
    std::vector<bool> device;
    for (const Command& command : parsed.commands) device.push_back(isDeviceAction(command.action));
    EXPECT_EQ(device, (std::vector<bool>{true, true, true, true, true, false, false, false}));
}

TEST(ScriptParser, BinaryNoiseIsRefusedNotTrusted) {
    // The length is given because the bytes include a zero, at which a string built from the
    // pointer alone would end.
    const std::string noise("tap \"\xff\xfe\x00\x01", 8);
    const Parsed parsed = parse(noise);
    ASSERT_TRUE(parsed.failure);
    // The quote is never closed, so the reason is the one ordinary text would get; the odd bytes
    // neither end the text nor change the message.
    EXPECT_EQ(parsed.failure->reason, "unterminated quoted text");
}

}  // namespace

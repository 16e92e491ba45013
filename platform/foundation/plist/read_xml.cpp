/*
 * Feeds the document to expat and assembles the value tree from its start, text and end events.
 * Each open element has a frame on a stack: start checks that the element may appear there and
 * pushes a frame, text gathers in it, and end pops it, converts it and hands the value to the
 * frame below. Failure is a flag that also stops expat, so the outcome is decided after parsing
 * returns. Documents with references expat refuses are first copied with tabs in their place, and
 * the text handler restores the characters by byte offset.
 */
#include <expat.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/plist/base64.h"
#include "platform/foundation/plist/calendar.h"
#include "platform/foundation/plist/forbidden_references.h"
#include "platform/foundation/plist/numbers.h"
#include "platform/foundation/plist/readers.h"
#include "platform/foundation/plist/unicode.h"

namespace plist::detail {
namespace {

enum class Element { Plist, Dict, Array, Key, String, Integer, Real, True, False, Date, Data };

// The match is exact and case-sensitive. An unknown name gives nullopt, which start() turns into a
// failure of the whole document.
std::optional<Element> elementNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Element>, 11> names{{
        {"plist", Element::Plist},
        {"dict", Element::Dict},
        {"array", Element::Array},
        {"key", Element::Key},
        {"string", Element::String},
        {"integer", Element::Integer},
        {"real", Element::Real},
        {"true", Element::True},
        {"false", Element::False},
        {"date", Element::Date},
        {"data", Element::Data},
    }};
    const auto found =
        std::find_if(names.begin(), names.end(), [name](const auto& entry) { return entry.first == name; });
    if (found == names.end()) return std::nullopt;
    return found->second;
}

// The plist wrapper holds a child but is not a container below, so it does not use up a level of
// depth.
bool holdsChildren(Element element) {
    return element == Element::Plist || element == Element::Dict || element == Element::Array;
}

bool isContainer(Element element) { return element == Element::Dict || element == Element::Array; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Runs when the element closes, on its complete text. Strings keep their whitespace; the number
// parsers and the date branch trim it. Keys and containers are handled by end() and do not come
// here.
std::optional<Value> leafValue(Element element, const std::string& text) {
    const auto wrap = [](const auto& parsed) -> std::optional<Value> {
        if (!parsed) return std::nullopt;
        return Value(*parsed);
    };
    switch (element) {
    case Element::String: return Value(text);
    case Element::Integer: return wrap(parseInteger(text));
    case Element::Real: return wrap(parseReal(text));
    case Element::True: return Value(true);
    case Element::False: return Value(false);
    case Element::Date: return wrap(parseIsoDate(trimXmlSpace(text)));
    case Element::Data: return wrap(decodeBase64(text));
    default: return std::nullopt;
    }
}

// Builds the tree from expat's events with an explicit stack, so nesting costs no C++ stack.
class XmlReader {
public:
    XmlReader(const Limits& limits, std::vector<ForbiddenReference> standIns)
        : budget_(limits), standIns_(std::move(standIns)) {}

    std::optional<Value> read(std::span<const std::uint8_t> bytes) {
        // A null encoding lets expat work it out from the document. The owning pointer frees the
        // parser on every return path.
        const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                                  &XML_ParserFree);
        if (!parser) return std::nullopt;
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &XmlReader::onStart, &XmlReader::onEnd);
        XML_SetCharacterDataHandler(parser_, &XmlReader::onText);
        XML_SetStartDoctypeDeclHandler(parser_, &XmlReader::onDoctype);
        XML_SetSkippedEntityHandler(parser_, &XmlReader::onSkippedEntity);

        // expat takes int lengths; feed large inputs in pieces.
        constexpr std::size_t piece = 1u << 20;
        std::size_t offset = 0;
        // The body runs at least once, so empty input still makes a final call, and expat reports
        // the missing root element. An input of 2.5 MiB goes in as 1, 1 and 0.5 MiB, the last
        // marked final.
        do {
            const std::size_t length = std::min(piece, bytes.size() - offset);
            const bool last = offset + length == bytes.size();
            const auto* data = reinterpret_cast<const char*>(bytes.data() + offset);
            // A fail() inside a handler stops the parser, so our own refusals usually come out
            // here as well as malformed XML.
            if (XML_Parse(parser_, data, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
                return std::nullopt;
            }
            offset += length;
        } while (offset < bytes.size());
        if (failed_ || !stack_.empty()) return std::nullopt;
        return std::move(root_);
    }

private:
    // What is known of one open element. Containers build up value in place, leaves gather text, a
    // dictionary parks the latest key until its value arrives, and hasValue matters for the plist
    // wrapper alone.
    struct Frame {
        Element element;
        Value value;
        std::optional<std::string> key;
        std::string text;
        bool hasValue = false;
    };

    // expat's C callbacks carry no object, so the reader is passed as user data and recovered
    // here.
    static XmlReader& self(void* userData) { return *static_cast<XmlReader*>(userData); }

    static void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** /*attributes*/) {
        self(userData).start(name);
    }
    static void XMLCALL onEnd(void* userData, const XML_Char* /*name*/) { self(userData).end(); }
    static void XMLCALL onText(void* userData, const XML_Char* text, int length) {
        self(userData).text(std::string_view(text, static_cast<std::size_t>(length)));
    }
    // Only a bare DOCTYPE line is accepted: an internal subset could declare entities, and
    // with them the well-known expansion attacks.
    static void XMLCALL onDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int hasInternalSubset) {
        if (hasInternalSubset != 0) self(userData).fail();
    }
    // expat lets an undeclared entity pass when the document names an external DTD.
    static void XMLCALL onSkippedEntity(void* userData, const XML_Char*, int) { self(userData).fail(); }

    void fail() {
        // expat may still deliver some events after being stopped, such as the end of an empty
        // element. The handlers therefore test failed_ before they touch the stack.
        if (!failed_) XML_StopParser(parser_, XML_FALSE);
        failed_ = true;
    }

    // The character whose reference was swapped for the tab expat reports now, if it was.
    std::optional<char32_t> stoodInFor() const {
        if (standIns_.empty()) return std::nullopt;
        // The index counts from the start of the document, not of the current piece, so it
        // compares directly with the recorded offsets. A tab the document really contains has an
        // offset that is not in the list and stays a tab.
        const auto offset = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_));
        const auto found = std::lower_bound(standIns_.begin(), standIns_.end(), offset,
                                            [](const ForbiddenReference& r, std::size_t at) { return r.offset < at; });
        if (found == standIns_.end() || found->offset != offset) return std::nullopt;
        return found->codePoint;
    }

    bool allowsChild(Element child) const {
        // The root may be a bare value without the plist wrapper, but never a key.
        if (stack_.empty()) return child != Element::Key && !root_;
        const Frame& parent = stack_.back();
        if (!holdsChildren(parent.element) || child == Element::Plist) return false;
        switch (parent.element) {
        case Element::Plist: return child != Element::Key && !parent.hasValue;
        // A key is allowed exactly when none is waiting, and a value exactly when one is, which
        // forces strict alternation.
        case Element::Dict: return (child == Element::Key) != parent.key.has_value();
        default: return child != Element::Key;
        }
    }

    void start(std::string_view name) {
        if (failed_) return;
        const auto element = elementNamed(name);
        if (!element || !allowsChild(*element)) return fail();
        // The counter goes up for containers only, thanks to the short circuit, and end() takes it
        // down again.
        if (isContainer(*element) && !budget_.allowsDepth(++openContainers_)) return fail();
        // The wrapper and keys are not values in the tree, so they are not charged.
        if (*element != Element::Plist && *element != Element::Key && !budget_.takeObject()) return fail();
        Frame frame{*element, Value(), std::nullopt, {}};
        // Dictionaries get no such line: attach() relies on a default Value holding a Dictionary.
        if (*element == Element::Array) frame.value = Array{};
        stack_.push_back(std::move(frame));
    }

    void text(std::string_view text) {
        // Declared outside the branch because text may become a view of it and is used until the
        // end of the method.
        std::string original;
        // A document's "&#1;" reaches expat as "&#9;" and is reported as one tab, which becomes
        // U+0001 again here. Doing this before the whitespace test matters: between elements the
        // tab would pass as blank, but the real character is refused.
        if (const auto codePoint = stoodInFor()) {
            appendUtf8(original, *codePoint);
            text = original;
        }
        if (failed_ || stack_.empty()) return;
        const Element element = stack_.back().element;
        const bool takesText = !holdsChildren(element) && element != Element::True && element != Element::False;
        if (takesText) {
            // expat may split one run of text over several calls, at line ends or piece boundaries
            // for example, so pieces are appended.
            stack_.back().text.append(text);
        } else if (!std::all_of(text.begin(), text.end(), isSpace)) {
            fail();
        }
    }

    void end() {
        if (failed_) return;
        // The frame is taken off first so that the top of the stack is its parent, which the key
        // branch and attach() depend on.
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (isContainer(frame.element)) --openContainers_;
        switch (frame.element) {
        case Element::Plist:
            if (!frame.hasValue) return fail();
            // A plist element is refused as a child, so this frame was the outermost one and its
            // value is the result.
            root_ = std::move(frame.value);
            return;
        // allowsChild() admits keys only inside a dictionary, so a parent frame is sure to exist.
        case Element::Key: stack_.back().key = std::move(frame.text); return;
        case Element::Dict:
            // A key still waiting here never got its value.
            if (frame.key) return fail();
            return attach(std::move(frame.value));
        case Element::Array: return attach(std::move(frame.value));
        default: {
            auto value = leafValue(frame.element, frame.text);
            if (!value) return fail();
            return attach(std::move(*value));
        }
        }
    }

    void attach(Value value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return;
        }
        Frame& parent = stack_.back();
        if (parent.element == Element::Plist) {
            parent.value = std::move(value);
            parent.hasValue = true;
        } else if (auto* array = parent.value.get<Array>()) {
            array->push_back(std::move(value));
        } else {
            // A key given twice would leave one of its values silently dropped.
            const bool inserted =
                parent.value.get<Dictionary>()->emplace(std::move(*parent.key), std::move(value)).second;
            // Moving out of the string leaves the optional engaged. Without the reset the
            // dictionary would still seem to await a value, and the next key would be refused.
            parent.key.reset();
            if (!inserted) fail();
        }
    }

    XML_Parser parser_ = nullptr;
    Budget budget_;
    // Must stay sorted by offset for the binary search, as findForbiddenReferences() returns it.
    const std::vector<ForbiddenReference> standIns_;
    std::vector<Frame> stack_;
    // Smaller than the stack when a plist or leaf element is open, since it counts dictionaries
    // and arrays only.
    std::size_t openContainers_ = 0;
    std::optional<Value> root_;
    bool failed_ = false;
};

}  // namespace

std::optional<Value> readXml(std::span<const std::uint8_t> bytes, const Limits& limits) {
    auto forbidden = findForbiddenReferences(bytes);
    if (forbidden.empty()) return XmlReader(limits, {}).read(bytes);
    // The copy keeps every offset, so the recorded positions hold for it too. It is made before
    // the list is moved into the reader, and it lives until parsing is done.
    const std::vector<std::uint8_t> withTabs = withTabsInstead(bytes, forbidden);
    return XmlReader(limits, std::move(forbidden)).read(withTabs);
}

}  // namespace plist::detail

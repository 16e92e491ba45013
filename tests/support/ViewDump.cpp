/*
 * Loads a dumped view tree and searches it by title or class, both through one depth-first walk
 * that takes the condition as a function. The answer is a pointer, not a copy, so the tree given
 * to a search must stay alive while the pointer is used.
 */
#include "tests/support/ViewDump.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace kt8::test {

namespace {

// A view is tested before its children, so a matching parent wins over a match inside it.
const Json* findView(const Json& view, const std::function<bool(const Json&)>& wanted) {
    if (wanted(view)) return &view;
    for (const Json& child : view["children"].array())
        if (const Json* found = findView(child, wanted)) return found;
    return nullptr;
}

}  // namespace

std::optional<Json> readDump(const std::filesystem::path& file) {
    // A file that cannot be opened leaves the text empty, and the parser is given an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return parseJson(text.str());
}

const Json* findTitled(const Json& tree, const std::string& title) {
    // The null test comes first, so a view without a title is passed over before its title is read
    // as a string.
    return findView(tree, [&](const Json& view) { return !view["title"].isNull() && view["title"].string() == title; });
}

const Json* findClass(const Json& tree, const std::string& className) {
    return findView(tree, [&](const Json& view) { return view["class"].string() == className; });
}

}  // namespace kt8::test

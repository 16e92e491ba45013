// The plane of keys: it answers its keys by what they are, and a layer key brings the layer's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/keyboard/KeyboardFixture.h"

namespace kt8::test {
namespace {

using Keyplane = KeyboardTest;

TEST_F(Keyplane, EveryShownKeyIsFoundByWhatItIs) {
    for (const KeyIdentity& layer : {KeyIdentity::layer(KeyLayer::Digits), KeyIdentity::layer(KeyLayer::Symbols),
                                     KeyIdentity::layer(KeyLayer::Letters)}) {
        for (const Ref<UIKBKeyView>& key : keyplane()->keys()) {
            SCOPED_TRACE(key->caption());
            EXPECT_EQ(keyplane()->keyView(key->identity()), key.get());
        }
        tapWithFinger(layer);
    }
    EXPECT_EQ(keyplane()->keyView(KeyIdentity::character("1")), nullptr) << "a key of a layer not shown";
    EXPECT_EQ(keyplane()->keyView(KeyIdentity::layer(KeyLayer::Letters)), nullptr) << "no way to where it is";
}

TEST_F(Keyplane, ALayerKeyBringsThatLayersKeys) {
    const std::vector<Ref<UIKBKeyView>> letters = keyplane()->keys();
    tapWithFinger(KeyIdentity::layer(KeyLayer::Digits));
    EXPECT_EQ(keyplane()->layer(), KeyLayer::Digits);
    for (const Ref<UIKBKeyView>& key : keyplane()->keys()) {
        EXPECT_EQ(std::count(letters.begin(), letters.end(), key), 0) << key->caption();
        EXPECT_EQ(key->superview(), keyplane());
    }
    for (const Ref<UIKBKeyView>& key : letters) EXPECT_EQ(key->superview(), nullptr) << key->caption();
}

}  // namespace
}  // namespace kt8::test

// A message send whose method is in the receiver's class cache, against a C++ virtual call doing
// the same work: what every message of the keyboard path, hooked or not, pays for dispatch.
#include <benchmark/benchmark.h>

#include "platform/runtime/runtime_internal.h"

namespace {

class Lamp : public NSObject {
public:
    bool lit = true;
};

BOOL isLit(id self, SEL) { return static_cast<const Lamp*>(self)->lit; }

Class lampClass() {
    static const Class cls = [] {
        Class lamp = kt8_registerClass("KT8BenchLamp", NSObject::classObject(), []() -> NSObject* { return new Lamp; });
        class_addMethod(lamp, sel_registerName("isLit"), kt8_imp(isLit), methodEncodingOf<BOOL, id, SEL>().c_str());
        return lamp;
    }();
    return cls;
}

void CachedMessageSend(benchmark::State& state) {
    const Ref<NSObject> lamp = adopt(class_createInstance(lampClass()));
    const SEL selector = sel_registerName("isLit");
    objc_msgSend<BOOL>(lamp.get(), selector);
    if (!kt8::classData(lampClass())->cache.find(selector)) {
        state.SkipWithError("the first send left nothing in the class's cache");
        return;
    }
    id receiver = lamp.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(receiver);
        benchmark::DoNotOptimize(objc_msgSend<BOOL>(receiver, selector));
    }
}
BENCHMARK(CachedMessageSend);

struct Switch {
    virtual ~Switch() = default;
    virtual bool isLit() const = 0;
};

struct WallSwitch final : Switch {
    bool lit = true;
    bool isLit() const override { return lit; }
};

struct DimmerSwitch final : Switch {
    bool lit = false;
    bool isLit() const override { return lit; }
};

void VirtualCall(benchmark::State& state) {
    WallSwitch wall;
    DimmerSwitch dimmer;
    // Which one is called is known only at run time, so the call stays indirect.
    int pick = 0;
    benchmark::DoNotOptimize(pick);
    const Switch* chosen = pick == 0 ? static_cast<const Switch*>(&wall) : &dimmer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chosen);
        benchmark::DoNotOptimize(chosen->isLit());
    }
}
BENCHMARK(VirtualCall);

}  // namespace

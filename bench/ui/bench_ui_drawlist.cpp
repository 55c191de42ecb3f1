// Building the frame's UI draw list (layout, tints, draw items) for a HUD of about 100 elements.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Creates a child of `parent` and places it by its RectTransform. Both anchors get the same point,
// so callers describe an element by one anchor, an offset from it and a size.
GameObject& Element(World& world, Transform& parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject& go = world.CreateGameObject("E", &parent);
    RectTransform& rt = RectTransform::Of(go);
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return go;
}

// The scene that both benchmarks measure. `counters` holds plain pointers to Text components
// living in `world`, so they are usable only as long as this struct exists.
struct Hud {
    World world;
    std::vector<Text*> counters;
    int elements = 0;

    Hud() {
        // The screen size is set before the first step, so the canvas is built and laid out
        // against 1280 x 720.
        Input::Of(world).SetScreenSize(1280, 720);
        world.Step(1.0f / 60);
        GameObject& canvasGo = world.CreateGameObject("Canvas");
        canvasGo.AddComponent<Canvas>();
        Transform& root = canvasGo.transform();
        // 12 panels of 8 elements: background, icon, radial gauge, bar, label, counter, button + label.
        for (int p = 0; p < 12; ++p) {
            // Even panels hang from the left edge and odd ones from the right. Each p moves 50
            // units down, so panel 0 sits at y offset -60, panel 1 at -110 on the other side and
            // panel 11 at -610.
            GameObject& panel = Element(world, root, {p % 2 ? 1.0f : 0.0f, 1}, {p % 2 ? -200.0f : 200.0f, -60.0f - 50 * p},
                                        {360, 44});
            panel.AddComponent<Image>().cornerRadius = 8;
            panel.AddComponent<CanvasGroup>().alpha = 0.9f;
            Transform& t = panel.transform();
            Element(world, t, {0, 0.5f}, {24, 0}, {36, 36}).AddComponent<Image>();
            auto& gauge = Element(world, t, {0, 0.5f}, {24, 0}, {40, 40}).AddComponent<Image>();
            gauge.imageType = Image::Type::Filled;
            gauge.fillAmount = 0.6f;
            auto& bar = Element(world, t, {0.5f, 0.5f}, {0, -14}, {200, 8}).AddComponent<Image>();
            bar.imageType = Image::Type::Filled;
            bar.fillMethod = Image::FillMethod::Horizontal;
            bar.fillAmount = 0.3f;
            // The colour tag gives the label markup to parse and a second colour, and the Chinese
            // characters bring in glyphs outside ASCII.
            Element(world, t, {0.5f, 0.5f}, {0, 6}, {200, 24}).AddComponent<Text>().text = "生命 <color=#FF4040>x3</color>";
            auto& counter = Element(world, t, {1, 0.5f}, {-60, 0}, {80, 30}).AddComponent<Text>();
            counter.text = "12345";
            // Kept so that a benchmark can rewrite a counter's text between passes.
            counters.push_back(&counter);
            GameObject& button = Element(world, t, {1, 0.5f}, {-20, 0}, {30, 30});
            button.AddComponent<Image>();
            button.AddComponent<Button>();
            Element(world, button.transform(), {0.5f, 0.5f}, {0, 0}, {30, 30}).AddComponent<Text>().text = "+";
            // Counts the panel itself and its seven descendants. Keep this in step with the
            // elements created above, since the total is reported as a benchmark counter.
            elements += 8;
        }
        GameObject& stick = Element(world, root, {0, 0}, {160, 160}, {220, 220});
        stick.AddComponent<Image>();
        GameObject& handle = Element(world, stick.transform(), {0.5f, 0.5f}, {0, 0}, {80, 80});
        handle.AddComponent<Image>();
        stick.AddComponent<Joystick>().handle = &RectTransform::Of(handle);
        GameObject& slider = Element(world, root, {0.5f, 0}, {0, 40}, {400, 20});
        slider.AddComponent<Image>();
        GameObject& fill = Element(world, slider.transform(), {0, 0}, {0, 0}, {0, 0});
        fill.AddComponent<Image>();
        auto& s = slider.AddComponent<Slider>();
        s.fillRect = &RectTransform::Of(fill);
        s.value = 0.5f;
        Element(world, root, {0.5f, 1}, {0, -30}, {800, 40}).AddComponent<Text>().text = "跳过间隙，收集金币";
        // The canvas, stick, handle, slider, fill and caption make six, so the total is 12 * 8 + 6
        // = 102.
        elements += 6;
        // One full step runs with everything in place, so first-time work done there stays out of
        // the timed loops.
        world.Step(1.0f / 60);
    }
};

// Argument 0 measures a HUD that stays the same; argument 1 rewrites one counter before each pass,
// which adds the cost of a text change. Comparing the two shows what that change costs.
void BM_HudDrawList(benchmark::State& state) {
    Hud hud;
    UiSystem& ui = UiSystem::Of(hud.world);
    bool changing = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
        if (changing) hud.counters[0]->text = std::to_string(frame++);
        // Calls the UI pass directly instead of stepping the world, so other systems do not count
        // towards the time.
        ui.PostLateUpdate(hud.world, 1.0f / 60);
        benchmark::DoNotOptimize(ui.drawList().items.data());
    }
    state.counters["elements"] = static_cast<double>(hud.elements);
    // Read after the loop, so this is the size of the last list built.
    state.counters["items"] = static_cast<double>(ui.drawList().items.size());
}
BENCHMARK(BM_HudDrawList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each iteration pays for refreshing the targets as well as for one raycast at a fixed point, so
// the result is the cost of the pair.
void BM_HudRaycast(benchmark::State& state) {
    Hud hud;
    UiSystem& ui = UiSystem::Of(hud.world);
    for (auto _ : state) {
        ui.RefreshTargets();
        benchmark::DoNotOptimize(ui.Raycast({1200, 600}));
    }
}
BENCHMARK(BM_HudRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

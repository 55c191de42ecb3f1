// Rendering costs: a bubble-wrap field drawn through instancing with a UI on top (offscreen, Mesa's
// llvmpipe on the CPU, so frame times are far above a phone GPU's but show the CPU side and the
// draw-call count), and text layout with and without the layout cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderService.h"
#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

// Measures two separate costs: whole frames of 5,000 instanced bubbles under a UI overlay, and the
// layout of 100 text labels. The frame benchmark needs its offscreen device in the RenderService
// before the world is stepped, and it waits for the device after each step so that drawing is part
// of the time. The text benchmarks use a TextLayout directly, without a world or device, one
// repeating its texts and the other altering them every frame. Each benchmark skips with an error
// if its device or font is missing.
void FillUi(UiDrawList& ui, int width, int height) {
    ui.Clear();
    for (int i = 0; i < 12; ++i) {
        UiQuad row;
        // Rows are 40 high on a 48 pitch, leaving gaps of 8. At height 720 they run from y = 640
        // down to 640 - 11 * 48 = 112.
        row.rect = {20, static_cast<float>(height - 80 - i * 48), 360, 40};
        row.color = Color{1, 1, 1, 0.85f};
        row.cornerRadius = 10;
        ui.Add(row);
        UiText label;
        label.rect = row.rect;
        label.text = "商品 " + std::to_string(i + 1) + "  <color=#FF8800>价格 " + std::to_string((i + 1) * 250) + "</color>";
        label.fontSize = 22;
        label.alignment = TextAnchor::MiddleLeft;
        ui.Add(label);
    }
    UiQuad stick;
    stick.rect = {40, 40, 200, 200};
    stick.color = Color{0, 0, 0, 0.3f};
    // A radius of half the side turns the 200-unit square into a circle.
    stick.cornerRadius = 100;
    ui.Add(stick);
    UiQuad fill;
    fill.rect = {static_cast<float>(width - 160), 40, 120, 120};
    fill.color = Color{0.2f, 0.8f, 1, 0.9f};
    fill.fill = UiFillMethod::Radial360;
    fill.fillAmount = 0.7f;
    ui.Add(fill);
}

void BM_InstancedBubblesWithUi(benchmark::State& state) {
    const int width = 1280, height = 720;
    World world;
    std::string error;
    auto device = CreateOffscreenRenderDevice(width, height, error, static_cast<int>(state.range(0)));
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    RenderService& service = RenderService::Of(world);
    service.SetDevice(std::move(device));
    service.settings.shadows = state.range(1) != 0;
    GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.transform().SetPosition({0, 14, -22});
    cam.transform().LookAt({0, 0, 8});
    world.CreateGameObject("Sun").AddComponent<Light>().transform().SetEulerAngles({45, 30, 0});

    GameObject& ground = world.CreateGameObject("Ground");
    ground.AddComponent<MeshFilter>(MeshBuilder::Plane(80, 80));
    ground.AddComponent<MeshRenderer>().SetSharedMaterial(std::make_shared<Material>(Color{0.5f, 0.85f, 0.45f, 1}));
    // One mesh and one material are shared by all the bubbles, which is what allows them to be
    // drawn as instances. Giving each bubble its own would defeat the draw-call limit checked at
    // the end.
    auto dome = MeshBuilder::Dome(0.22f, 0.18f, 12, 4);
    auto bubble = std::make_shared<Material>(Color{0.6f, 0.8f, 1.0f, 1});
    bubble->glossiness = 0.8f;
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 50; ++j) {
            GameObject& b = world.CreateGameObject("Bubble");
            b.AddComponent<MeshFilter>(dome);
            b.AddComponent<MeshRenderer>().SetSharedMaterial(bubble);
            b.transform().SetPosition({static_cast<float>(i) * 0.5f - 25, 0, static_cast<float>(j) * 0.5f});
        }
    }
    FillUi(service.overlayDrawList(), width, height);
    world.Step(1.0f / 60.0f);  // warm-up: uploads, glyphs
    // Waits for the warm-up frame's drawing, which would otherwise run on into the first measured
    // iteration.
    service.device()->Finish();

    for (auto _ : state) {
        world.Step(1.0f / 60.0f);
        service.device()->Finish();  // include the (CPU-rasterised) GPU work
    }
    // Runs after the loop, so saving a picture does not affect the timing.
    if (const char* png = std::getenv("FOAM_BENCH_PNG")) {
        std::string writeError;
        service.SaveScreenshot(png, writeError);
    }
    RenderStats stats = service.lastFrameStats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["cpuSubmitMs"] = stats.cpuMilliseconds;
    // Turns lost batching into a visible failure: drawn one by one, the bubbles alone would take
    // 5,000 calls.
    if (stats.drawCalls > 20) state.SkipWithError("more than 20 draw calls");
}
// The first pair of arguments is the base case; the second changes only the sample count and the
// third only the shadows.
BENCHMARK(BM_InstancedBubblesWithUi)->ArgNames({"msaa", "shadows"})->Args({1, 1})->Args({4, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->Iterations(20);

// The index appears in each text, so no two labels are equal and none can reuse another's layout.
std::vector<UiText> Labels() {
    std::vector<UiText> labels;
    for (int i = 0; i < 100; ++i) {
        UiText t;
        t.rect = {0, 0, 300, 60};
        t.text = "金币 " + std::to_string(i * 37) + " <color=#FFD000>奖励</color> level " + std::to_string(i);
        t.fontSize = 20;
        t.alignment = TextAnchor::MiddleCenter;
        labels.push_back(t);
    }
    return labels;
}

void BM_TextLayout100LabelsCached(benchmark::State& state) {
    TextLayout layout;
    if (!layout.font()) {
        state.SkipWithError("no font");
        return;
    }
    auto labels = Labels();
    // Lays out every label once beforehand, so the loop measures repeated requests for known
    // texts.
    for (auto& l : labels) layout.Layout(l);
    for (auto _ : state) {
        for (auto& l : labels) benchmark::DoNotOptimize(layout.Layout(l).glyphs.data());
        layout.EndFrame();
    }
}
BENCHMARK(BM_TextLayout100LabelsCached)->Unit(benchmark::kMicrosecond);

void BM_TextLayout100LabelsChanging(benchmark::State& state) {
    TextLayout layout;
    if (!layout.font()) {
        state.SkipWithError("no font");
        return;
    }
    auto labels = Labels();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (auto& l : labels) {
            // The text ends in the digits of its index, so the last byte is plain ASCII and
            // replacing it leaves the multi-byte characters intact. In frame 13, "level 42"
            // becomes "level 43". Each text returns after ten frames, so the benchmark depends on
            // layouts not being kept that long.
            l.text.back() = static_cast<char>('0' + frame % 10);  // every label changes every frame
            benchmark::DoNotOptimize(layout.Layout(l).glyphs.data());
        }
        layout.EndFrame(1);
    }
}
BENCHMARK(BM_TextLayout100LabelsChanging)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

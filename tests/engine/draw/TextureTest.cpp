/*
 * Checks textures through PNG files and in memory: pixels written to disk load back unchanged, bad
 * paths and damaged data give a null result or false with an error text, and generated textures
 * can be edited. Files go to the test framework's temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/draw/Texture.h"
#include "engine/render/RenderDevice.h"

using namespace engine;

TEST(Texture, PngRoundTripKeepsPixelsTopRowFirst) {
    const int w = 3, h = 2;
    std::vector<uint8_t> rgba(w * h * 4);
    for (int i = 0; i < w * h; ++i) {
        // i runs from 0 to 5, so red reaches 200 and fits a byte. Each pixel differs, so flipped
        // rows or swapped columns would show.
        rgba[i * 4 + 0] = static_cast<uint8_t>(i * 40);
        rgba[i * 4 + 1] = static_cast<uint8_t>(255 - i * 40);
        rgba[i * 4 + 2] = 7;
        rgba[i * 4 + 3] = 255;
    }
    const std::string path = (std::filesystem::path(testing::TempDir()) / "texture_roundtrip.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(path, w, h, rgba, error)) << error;
    auto tex = Texture::LoadFile(path, error);
    ASSERT_NE(tex, nullptr) << error;
    EXPECT_EQ(tex->width(), w);
    EXPECT_EQ(tex->height(), h);
    EXPECT_EQ(tex->pixels(), rgba);
    // Pixel (2, 1) has index 1 * 3 + 2 = 5, and 5 * 40 = 200.
    EXPECT_NEAR(tex->GetPixel(2, 1).r, 200 / 255.0f, 1e-6f);  // last pixel of the bottom row
}

TEST(Texture, MissingAndDamagedFilesAreErrorsNamingTheFile) {
    std::string error;
    EXPECT_EQ(Texture::LoadFile("no/such/image.png", error), nullptr);
    EXPECT_NE(error.find("no/such/image.png"), std::string::npos);
    const std::string bad = (std::filesystem::path(testing::TempDir()) / "damaged.png").string();
    // The temporary stream closes at the end of this statement, so the data is on disk before the
    // load.
    std::ofstream(bad) << "\x89PNG but not really";
    error.clear();
    EXPECT_EQ(Texture::LoadFile(bad, error), nullptr);
    EXPECT_NE(error.find("damaged.png"), std::string::npos);
    EXPECT_FALSE(WritePng("/no/such/dir/x.png", 1, 1, {0, 0, 0, 255}, error));
}

TEST(Texture, GeneratedTexturesAndEdits) {
    auto grad = Texture::Gradient(2, 3, Color::white(), Color::black());
    // The gradient runs from the top row to the bottom one.
    EXPECT_TRUE(grad->GetPixel(0, 0) == Color::white());
    EXPECT_TRUE(grad->GetPixel(1, 2) == Color::black());
    auto circle = Texture::SoftCircle(32);
    EXPECT_GT(circle->GetPixel(16, 16).a, 0.9f);
    EXPECT_EQ(circle->GetPixel(0, 0).a, 0.0f);
    const uint32_t v = circle->version();
    circle->SetPixel(0, 0, Color::red());
    circle->SetPixel(-1, 99, Color::red());  // outside: ignored
    circle->Apply();
    EXPECT_GT(circle->version(), v);
    // Three values cannot fill a 32 by 32 texture, so the call is refused.
    EXPECT_FALSE(circle->SetPixels({1, 2, 3}));
}

/*
 * Steps a world by fixed amounts and counts particles to check when an effect plays, stops and
 * dies out. Objects are kept inactive while their fields are set, because activation is what
 * starts an effect with playOnAwake. Playing a parent also plays its children, and stopping ends
 * emission but lets live particles finish.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/ParticleEffect.h"

using namespace engine;

TEST(ParticleEffect, PlayStopClearAndRestart) {
    World world;
    GameObject& go = world.CreateGameObject("HitEffect");
    go.SetActive(false);
    auto& fx = go.AddComponent<ParticleEffect>();
    fx.playOnAwake = false;
    fx.emissionRate = 100;
    fx.startLifetime = 0.5f;
    GameObject& child = world.CreateGameObject("Sparks", &go.transform());
    auto& sparks = child.AddComponent<ParticleEffect>();
    sparks.playOnAwake = false;
    sparks.burstCount = 12;
    sparks.emissionRate = 0;
    sparks.loop = false;
    go.SetActive(true);

    EXPECT_FALSE(fx.isPlaying());
    world.Step(0.1f);
    EXPECT_EQ(fx.particleCount(), 0);

    fx.Play();  // plays the children too
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_TRUE(sparks.isPlaying());
    world.Step(0.1f);
    // 100 per second for 0.1 s is 10, with 1 allowed either way for rounding.
    EXPECT_NEAR(fx.particleCount(), 10, 1);
    EXPECT_EQ(sparks.particleCount(), 12);

    fx.Stop();
    EXPECT_FALSE(fx.isPlaying());
    world.Step(0.1f);
    EXPECT_GT(fx.particleCount(), 0);  // what was emitted lives out its life
    EXPECT_TRUE(fx.IsAlive());
    // One more second outlasts the 0.5 s lifetime of even the newest particle.
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_EQ(fx.particleCount(), 0);
    EXPECT_FALSE(fx.IsAlive());

    fx.Play();  // restarts after a stop
    world.Step(0.1f);
    EXPECT_GT(fx.particleCount(), 0);
    fx.Clear();
    EXPECT_EQ(fx.particleCount(), 0);
    EXPECT_EQ(sparks.particleCount(), 0);
    EXPECT_TRUE(fx.isPlaying());  // clearing does not stop emission
}

TEST(ParticleEffect, OneShotEndsAndPlayOnAwakeStartsOnActivation) {
    World world;
    GameObject& go = world.CreateGameObject("Puff");
    go.SetActive(false);
    auto& fx = go.AddComponent<ParticleEffect>();
    fx.loop = false;
    fx.duration = 0.2f;
    fx.emissionRate = 200;
    fx.startLifetime = 0.3f;
    fx.maxParticles = 5;
    go.SetActive(true);
    EXPECT_TRUE(fx.isPlaying());
    world.Step(0.1f);
    EXPECT_EQ(fx.particleCount(), 5);  // 20 due in 0.1 s, all alive: the cap holds it at 5
    // Emission ends after 0.2 s and the last particle lives 0.3 s more, so 1.1 s in total is well
    // past the end.
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(fx.particleCount(), 0);

    go.SetActive(false);
    go.SetActive(true);
    EXPECT_TRUE(fx.isPlaying());
}

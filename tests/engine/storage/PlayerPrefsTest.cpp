#include "engine/storage/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <sqlite3.h>

#include "engine/platform/Application.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// What another reader of the database file sees (committed transactions only).
int CommittedInt(const std::string& db, const char* key) {
    sqlite3* h = nullptr;
    int value = -1;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return value;
}

TEST(PlayerPrefsTest, WritesAreCommittedAtTheEndOfTheFrameInTheAppsSaveFolder) {
    char tmpl[] = "/tmp/foam-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = std::string(tmpl) + "/saves";
    std::string db = dir + "/" + KeyValueStore::kDatabaseName;
    {
        World world;
        Application::Of(world).SetPersistentDataPath(dir);
        PlayerPrefs& prefs = PlayerPrefs::Of(world);
        EXPECT_EQ(&PlayerPrefs::Of(world), &prefs);
        EXPECT_EQ(prefs.store().directory(), dir);
        EXPECT_EQ(prefs.GetInt("hp", 3), 3);

        prefs.SetInt("hp", 2);
        EXPECT_EQ(prefs.GetInt("hp", 3), 2);
        EXPECT_EQ(CommittedInt(db, "hp"), -1);  // queued, not yet in the database
        world.Step(0.02f);
        // The commit runs on the writer thread; give it a moment.
        for (int i = 0; i < 200 && CommittedInt(db, "hp") != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(CommittedInt(db, "hp"), 2);

        // A pause saves at once (and folds the WAL into the file).
        prefs.SetInt("hp", 1);
        Application::Of(world).SetPaused(true);
        EXPECT_EQ(CommittedInt(db, "hp"), 1);
        EXPECT_EQ(fs::file_size(db + "-wal"), 0u);
        prefs.SetInt("hp", 0);
    }
    // Destroying the world saved the last write.
    EXPECT_EQ(CommittedInt(db, "hp"), 0);
    fs::remove_all(tmpl);
}

}  // namespace
}  // namespace engine

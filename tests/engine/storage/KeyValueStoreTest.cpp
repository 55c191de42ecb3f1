#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/foam-kv-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string db() const { return dir_ + "/" + KeyValueStore::kDatabaseName; }
    std::string journal() const { return dir_ + "/" + KeyValueStore::kJournalName; }
    bool HasDamagedCopy(const std::string& prefix) const {
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().string().rfind(prefix + ".damaged-", 0) == 0) return true;
        return false;
    }

    std::string dir_;
};

TEST_F(KeyValueStoreTest, ReadsReturnTheDefaultForAbsentKeysAndOtherTypes) {
    {
        KeyValueStore store(dir_);
        ASSERT_TRUE(store.persistent());
        store.SetInt("hp", 3);
        store.SetFloat("money", 200.5f);
        store.SetString("name", "泡泡纸");
        store.SetFloat("nan", std::nanf(""));

        // Visible at once, before any commit.
        EXPECT_EQ(store.GetInt("hp", 9), 3);
        EXPECT_EQ(store.GetFloat("money", 1), 200.5f);
        EXPECT_EQ(store.GetString("name", "x"), "泡泡纸");

        struct Case {
            const char* key;
            int32_t asInt;
            float asFloat;
            const char* asString;
        };
        // Defaults are -7, 0.25 and "d": a wrong-type read must give them back.
        const Case cases[] = {
            {"hp", 3, 0.25f, "d"},
            {"money", -7, 200.5f, "d"},
            {"name", -7, 0.25f, "泡泡纸"},
            {"absent", -7, 0.25f, "d"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(store.GetInt(c.key, -7), c.asInt);
            EXPECT_EQ(store.GetFloat(c.key, 0.25f), c.asFloat);
            EXPECT_EQ(store.GetString(c.key, "d"), c.asString);
        }
        EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1)));

        // A write of another type replaces the value and its type.
        store.SetString("hp", "three");
        EXPECT_EQ(store.GetInt("hp", -1), -1);
        EXPECT_EQ(store.TypeOf("hp"), PrefType::String);
        store.SetInt("hp", 2);

        store.SetInt("gone", 1);
        store.DeleteKey("gone");
        EXPECT_FALSE(store.HasKey("gone"));
        store.DeleteKey("never-there");  // ignored
    }
    // Everything is there after a clean close, with its type.
    KeyValueStore store(dir_);
    EXPECT_EQ(store.GetInt("hp", 9), 2);
    EXPECT_EQ(store.GetFloat("money", 1), 200.5f);
    EXPECT_EQ(store.GetString("name"), "泡泡纸");
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1)));
    EXPECT_FALSE(store.HasKey("gone"));

    store.DeleteAll();
    store.SetInt("after", 1);
    store.Save();
    EXPECT_EQ(store.size(), 1u);
}

TEST_F(KeyValueStoreTest, EnumeratesEveryKeyWithItsType) {
    KeyValueStore store(dir_);
    store.SetInt("skinUnlocked5", 1);
    store.SetFloat("lastCPX", -2.5f);
    store.SetString("alias", "a");
    auto entries = store.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "alias");
    EXPECT_EQ(entries[0].type(), PrefType::String);
    EXPECT_EQ(entries[1].key, "lastCPX");
    EXPECT_EQ(entries[1].type(), PrefType::Float);
    EXPECT_EQ(entries[2].key, "skinUnlocked5");
    EXPECT_EQ(entries[2].type(), PrefType::Int);
    EXPECT_STREQ(PrefTypeName(entries[2].type()), "int");
}

// A child process writes and dies without closing the store; the next open must see its writes.
TEST_F(KeyValueStoreTest, NextRunSeesEveryWriteOfAKilledWriter) {
    enum class Death { ExitBeforeAnyCommit, KilledAfterCommitAndMoreWrites, KilledAfterDeleteAll, KilledWhileWriting };
    for (Death death : {Death::ExitBeforeAnyCommit, Death::KilledAfterCommitAndMoreWrites, Death::KilledAfterDeleteAll,
                        Death::KilledWhileWriting}) {
        SCOPED_TRACE(static_cast<int>(death));
        fs::remove_all(dir_);
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(progress[0]);
            KeyValueStore* store = new KeyValueStore(dir_);  // never destroyed: the process dies
            store->SetInt("hp", 1);
            store->SetString("s", "before");
            if (death == Death::ExitBeforeAnyCommit) {
                store->SetFloat("money", 12.5f);
                _exit(1);
            }
            if (death == Death::KilledAfterCommitAndMoreWrites) {
                store->Commit();
                store->SetInt("hp", 2);
                store->DeleteKey("s");
                store->SetFloat("money", 13.5f);
                raise(SIGKILL);
            }
            if (death == Death::KilledAfterDeleteAll) {
                store->Commit();
                store->DeleteAll();
                store->SetInt("fresh", 3);
                raise(SIGKILL);
            }
            // Reports each write as done; the parent kills it at some point mid-stream.
            for (int32_t i = 0;; ++i) {
                store->SetInt("k" + std::to_string(i % 500), i);
                if (i % 20 == 0) store->Commit();
                if (write(progress[1], &i, sizeof i) != sizeof i) _exit(2);
            }
        }
        close(progress[1]);
        int32_t last = -1;
        if (death == Death::KilledWhileWriting) {
            int32_t i;
            while (read(progress[0], &i, sizeof i) == sizeof i && i < 3000) last = i;
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        close(progress[0]);

        CaptureLogSink log;
        ScopedLogSink scoped(log);
        KeyValueStore store(dir_);
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
        switch (death) {
            case Death::ExitBeforeAnyCommit:
                EXPECT_EQ(store.GetInt("hp"), 1);
                EXPECT_EQ(store.GetString("s"), "before");
                EXPECT_EQ(store.GetFloat("money"), 12.5f);
                break;
            case Death::KilledAfterCommitAndMoreWrites:
                EXPECT_EQ(store.GetInt("hp"), 2);
                EXPECT_FALSE(store.HasKey("s"));
                EXPECT_EQ(store.GetFloat("money"), 13.5f);
                break;
            case Death::KilledAfterDeleteAll:
                EXPECT_FALSE(store.HasKey("hp")) << "a wiped key does not come back after a kill";
                EXPECT_FALSE(store.HasKey("s"));
                EXPECT_EQ(store.GetInt("fresh"), 3);
                break;
            case Death::KilledWhileWriting:
                ASSERT_GE(last, 500);
                // Every reported write is there (a later one may be too).
                for (int32_t k = 0; k < 500; ++k) {
                    int32_t latest = last - ((last - k) % 500 + 500) % 500;
                    EXPECT_GE(store.GetInt("k" + std::to_string(k), -1), latest) << k;
                }
                break;
        }
    }
}

TEST_F(KeyValueStoreTest, DamagedDatabaseIsMovedAsideAndTheStoreStartsFromDefaults) {
    struct Damage {
        const char* name;
        void (*make)(const std::string& db);
    };
    const Damage damages[] = {
        {"not a database",
         [](const std::string& db) { std::ofstream(db) << "this is not a database, just some text\n"; }},
        {"overwritten pages",
         [](const std::string& db) {
             {
                 KeyValueStore s(fs::path(db).parent_path().string());
                 for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'x'));
             }
             std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096 + 10);
             std::string junk(8192, '\xA5');
             f.write(junk.data(), std::streamsize(junk.size()));
         }},
        {"another program's table",
         [](const std::string& db) {
             sqlite3* h = nullptr;
             sqlite3_open(db.c_str(), &h);
             sqlite3_exec(h, "CREATE TABLE prefs(k, v); INSERT INTO prefs VALUES(1, 2)", nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        d.make(db());
        {
            CaptureLogSink log;
            ScopedLogSink scoped(log);
            KeyValueStore store(dir_);
            EXPECT_TRUE(log.Contains(db())) << "the warning names the file";
            EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
            EXPECT_TRUE(HasDamagedCopy(db()));
            EXPECT_TRUE(store.persistent());
            EXPECT_EQ(store.size(), 0u);
            EXPECT_EQ(store.GetInt("key1", 7), 7);
            store.SetInt("fresh", 5);
        }
        KeyValueStore reopened(dir_);
        EXPECT_EQ(reopened.GetInt("fresh"), 5);
    }
}

TEST_F(KeyValueStoreTest, DamagedJournalKeepsTheWritesBeforeTheDamage) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto* store = new KeyValueStore(dir_);
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    {
        std::ofstream(journal(), std::ios::app | std::ios::binary) << std::string("\x20\x00\x00\x00garbage", 11);
    }
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    KeyValueStore store(dir_);
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(store.GetInt("b"), 2);
    EXPECT_TRUE(log.Contains(journal()));
    EXPECT_TRUE(HasDamagedCopy(journal()));
}

TEST_F(KeyValueStoreTest, SecondStoreOnTheSameFolderStaysInMemory) {
    KeyValueStore first(dir_);
    first.SetInt("hp", 3);
    {
        CaptureLogSink log;
        ScopedLogSink scoped(log);
        KeyValueStore second(dir_);
        EXPECT_FALSE(second.persistent());
        EXPECT_TRUE(log.Contains(dir_));
        second.SetInt("hp", 1);
    }
    first.SetInt("money", 5);
    first.Save();
    EXPECT_TRUE(first.persistent());
    EXPECT_EQ(first.GetInt("hp"), 3);
}

TEST_F(KeyValueStoreTest, UnusableFolderKeepsValuesInMemory) {
    std::string file = dir_ + "/plain-file";
    std::ofstream(file) << "x";
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    KeyValueStore store(file + "/saves");
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    store.SetInt("hp", 4);
    store.Save();
    EXPECT_EQ(store.GetInt("hp"), 4);
}

}  // namespace
}  // namespace engine

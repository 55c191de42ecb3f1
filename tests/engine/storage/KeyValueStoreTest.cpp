/*
 * Puts a persistent key-value store through normal use, killed processes, damaged files, failing
 * writes and folders it cannot use. A change is visible in memory at once and goes to a journal
 * file, while commits bring it into an SQLite database, so opening a folder may have to combine
 * both files. Crashes are staged by forking a child that writes and then dies without closing its
 * store; the parent waits for it to end before opening the same folder, because one store at a
 * time can own it. Log sinks are installed before a store is opened, since problems with the files
 * are reported during construction.
 */
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives every test its own folder under /tmp and removes it afterwards, whatever files the store
// left there.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/foam-kv-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string db() const { return dir_ + "/" + KeyValueStore::kDatabaseName; }
    std::string journal() const { return dir_ + "/" + KeyValueStore::kJournalName; }
    bool HasDamagedCopy(const std::string& prefix) const {
        // The prefix is a full path, and the iterator yields paths that begin with dir_, so the
        // two compare directly. rfind with position 0 matches only at the start, and whatever
        // follows ".damaged-" is left open.
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().string().rfind(prefix + ".damaged-", 0) == 0) return true;
        return false;
    }

    std::string dir_;
};

TEST_F(KeyValueStoreTest, ReadsReturnTheDefaultForAbsentKeysAndOtherTypes) {
    {
        // The block closes this store, which must happen before the second one opens the same
        // folder.
        KeyValueStore store(dir_);
        ASSERT_TRUE(store.persistent());
        store.SetInt("hp", 3);
        store.SetFloat("money", 200.5f);
        store.SetString("name", "泡泡纸");
        // NaN is readable as long as this store lives, but after reopening the key gives the
        // default.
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
        // The key now holds a string, so an int read falls back to its default instead of the
        // earlier 3.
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
    EXPECT_EQ(store.GetFloat("nan", 1), 1.0f) << "a saved non-finite float reads as the default";
    EXPECT_FALSE(store.HasKey("gone"));

    // The write after the wipe must survive it, leaving exactly one key.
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
    // The keys were set in another order; the entries come back sorted by key.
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
    // Each value is a different moment of death: before any commit, with newer writes on top of a
    // commit, after a wipe that follows a commit, and at an arbitrary point in a stream of writes.
    enum class Death { ExitBeforeAnyCommit, KilledAfterCommitAndMoreWrites, KilledAfterDeleteAll, KilledWhileWriting };
    for (Death death : {Death::ExitBeforeAnyCommit, Death::KilledAfterCommitAndMoreWrites, Death::KilledAfterDeleteAll,
                        Death::KilledWhileWriting}) {
        SCOPED_TRACE(static_cast<int>(death));
        // This removes the folder itself as well, so the store in the child also has to create it.
        fs::remove_all(dir_);
        // The pipe carries the index of each finished write from the child to the parent.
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
                // _exit runs no destructors or exit handlers, so the store gets no chance to
                // commit or close.
                _exit(1);
            }
            if (death == Death::KilledAfterCommitAndMoreWrites) {
                store->Commit();
                // These changes come after the commit, so the reopened store must apply them over
                // the database: hp goes from 1 to 2 and s disappears.
                store->SetInt("hp", 2);
                store->DeleteKey("s");
                store->SetFloat("money", 13.5f);
                // SIGKILL cannot be caught, so nothing in the child can tidy up.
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
                // Only 500 keys are reused, so key k5 receives 5, 505, 1005 and so on, and older
                // values are overwritten all the time.
                store->SetInt("k" + std::to_string(i % 500), i);
                if (i % 20 == 0) store->Commit();
                // The report follows SetInt, so any index the parent has read belongs to a write
                // that had already returned.
                if (write(progress[1], &i, sizeof i) != sizeof i) _exit(2);
            }
        }
        // The parent must drop its copy of the write end, or read would never see end of file
        // after the child dies.
        close(progress[1]);
        int32_t last = -1;
        if (death == Death::KilledWhileWriting) {
            int32_t i;
            while (read(progress[0], &i, sizeof i) == sizeof i && i < 3000) last = i;
            // By now the child may be well ahead of the last index read, which is why the checks
            // below accept newer values.
            kill(pid, SIGKILL);
        }
        int status = 0;
        // Waiting makes sure the child is gone, with its files and lock released, before the
        // folder is opened again.
        waitpid(pid, &status, 0);
        close(progress[0]);

        CaptureLogSink log;
        ScopedLogSink scoped(log);
        KeyValueStore store(dir_);
        // A kill is a normal event for the store and must not be logged as damage.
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
                // From 499 on every key has been written at least once, so no key can be
                // legitimately absent.
                ASSERT_GE(last, 500);
                // Every reported write is there (a later one may be too).
                for (int32_t k = 0; k < 500; ++k) {
                    // This is the largest index up to last that went to key k. With last = 1203
                    // and k = 10, the difference 1193 leaves 193, and 1203 - 193 = 1010, the
                    // newest reported write to k10.
                    int32_t latest = last - ((last - k) % 500 + 500) % 500;
                    EXPECT_GE(store.GetInt("k" + std::to_string(k), -1), latest) << k;
                }
                break;
        }
    }
}

TEST_F(KeyValueStoreTest, DamagedDatabaseIsMovedAsideAndTheStoreStartsFromDefaults) {
    // The damage is a plain function pointer, so the lambdas cannot capture and get the database
    // path as an argument.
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
                 // Forty thousand characters of values make the file several pages long, and the
                 // block closes the store so that they are in the database before it is spoiled.
                 KeyValueStore s(fs::path(db).parent_path().string());
                 for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'x'));
             }
             // Opening for both reading and writing keeps the existing content; a plain output
             // stream would empty the file.
             std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
             // Writing starts beyond the first 4096 bytes, so the SQLite header stays intact and
             // the file still looks like a database.
             f.seekp(4096 + 10);
             std::string junk(8192, '\xA5');
             f.write(junk.data(), std::streamsize(junk.size()));
         }},
        {"another program's table",
         [](const std::string& db) {
             sqlite3* h = nullptr;
             sqlite3_open(db.c_str(), &h);
             // The file is sound SQLite and has a prefs table, but with two columns where the
             // store's own table has three.
             sqlite3_exec(h, "CREATE TABLE prefs(k, v); INSERT INTO prefs VALUES(1, 2)", nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        fs::remove_all(dir_);
        // The damage is done before any store exists, so the folder has to be made here.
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
            // key1 was really saved in the overwritten-pages case, yet nothing is carried over
            // from a damaged file.
            EXPECT_EQ(store.GetInt("key1", 7), 7);
            store.SetInt("fresh", 5);
        }
        // The replacement database must be a working one that keeps new values across a close.
        KeyValueStore reopened(dir_);
        EXPECT_EQ(reopened.GetInt("fresh"), 5);
    }
}

// Leaves a journal holding a=1, b=2 and c=3 (no commit) by a process that exits without closing.
void WriteJournalAndExit(const std::string& dir) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto* store = new KeyValueStore(dir);
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        // Leaving without a commit or destructor is what keeps the three writes in the journal.
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
}

// A journal is plain little-endian bytes, so one left by a run on one processor replays on another:
// what this build writes is byte for byte a journal made by hand, and that journal alone replays to the
// same values. Negative numbers, float bits and bytes above 0x7f (char is signed on x86-64, unsigned
// on arm64) are where a layout taken from memory would show.
std::string LittleEndian(uint64_t v, int bytes) {
    // Shifting takes bytes by value rather than from memory, so the result is the same on any
    // processor: 0x1234 in 2 bytes gives 34 12.
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

uint32_t ReferenceCrc32(std::string_view bytes) {
    // A bit-by-bit CRC-32 written apart from the store, so an error in the store's own checksum
    // cannot cancel out in the comparison.
    uint32_t c = 0xffffffffu;
    // Going through unsigned char keeps bytes above 0x7f from being sign-extended, which would
    // flip the upper bits of c.
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// [u32 length][u32 CRC-32][op | 0x80][type][u64 sequence][u32 key length][key][value]
std::string JournalRecord(uint8_t op, uint8_t type, uint64_t seq, std::string_view key, std::string_view value) {
    // The high bit is set on every op, so op 1 is stored as 0x81 and op 2 as 0x82.
    std::string payload{static_cast<char>(op | 0x80), static_cast<char>(type)};
    // The value has no length field of its own here; a string value must bring one as its first
    // four bytes, while ints and floats always take four.
    payload += LittleEndian(seq, 8) + LittleEndian(key.size(), 4) + std::string(key) + std::string(value);
    // Both the length and the checksum cover the payload only, not the eight header bytes.
    return LittleEndian(payload.size(), 4) + LittleEndian(ReferenceCrc32(payload), 4) + payload;
}

TEST_F(KeyValueStoreTest, JournalBytesAreTheSameOnEveryProcessor) {
    ASSERT_EQ(ReferenceCrc32("123456789"), 0xcbf43926u);  // the standard CRC-32 check value
    const std::string text = "caf\xc3\xa9 \xe2\x9c\x93 \xff";
    // Op 1 sets and op 2 deletes; types 1, 2 and 3 are int, float and string, and a delete has
    // type 0 and no value. The sequence numbers 1 to 5 follow the order of the calls below, so
    // reordering those calls breaks the match. The int -2 becomes fe ff ff ff.
    const std::string expected =
        JournalRecord(1, 1, 1, "lives", LittleEndian(static_cast<uint32_t>(-2), 4)) +
        JournalRecord(1, 2, 2, "size", LittleEndian(0x3fc00000u, 4)) +  // 1.5f
        JournalRecord(1, 3, 3, "name", LittleEndian(text.size(), 4) + text) +
        JournalRecord(1, 1, 4, "gone", LittleEndian(7, 4)) + JournalRecord(2, 0, 5, "gone", "");

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto* store = new KeyValueStore(dir_);  // never closed: the journal is all it leaves
        store->SetInt("lives", -2);
        store->SetFloat("size", 1.5f);
        store->SetString("name", text);
        store->SetInt("gone", 7);
        store->DeleteKey("gone");
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    std::ifstream written(journal(), std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, expected);

    // Starting from an empty folder leaves no database behind, so the values below can come only
    // from the handmade journal.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(journal(), std::ios::binary) << expected;
    KeyValueStore store(dir_);
    EXPECT_EQ(store.GetInt("lives"), -2);
    EXPECT_EQ(store.GetFloat("size"), 1.5f);
    EXPECT_EQ(store.GetString("name"), text);
    EXPECT_FALSE(store.HasKey("gone"));
}

TEST_F(KeyValueStoreTest, TornLastRecordIsDroppedQuietlyAndDamageIsSetAside) {
    struct Case {
        const char* name;
        void (*spoil)(const std::string& journal);
        // True when the journal must be set aside with a warning; false when the end looks like an
        // interrupted write and is dropped without one.
        bool damaged;
        int c;  // what "c" (the last record) reads after reopening
    };
    const Case cases[] = {
        // A kill in the middle of the last write leaves part of its record.
        {"cut inside the last payload", [](const std::string& j) { fs::resize_file(j, fs::file_size(j) - 3); },
         false, -1},
        {"cut inside the last header",
         [](const std::string& j) {
             // Only the first 5 bytes of a following record's header made it.
             std::ofstream(j, std::ios::app | std::ios::binary) << std::string("\x30\x00\x00\x00\x01", 5);
         },
         false, 3},
        {"garbage after the records",
         [](const std::string& j) {
             // The bytes form a complete record: length 4, "garb" in the place of the checksum and
             // "age!" as the payload. Since nothing is cut off, the wrong checksum means damage
             // and not an interrupted write.
             std::ofstream(j, std::ios::app | std::ios::binary) << std::string("\x04\x00\x00\x00garbage!", 12);
         },
         true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        WriteJournalAndExit(dir_);
        c.spoil(journal());
        {
            CaptureLogSink log;
            ScopedLogSink scoped(log);
            KeyValueStore store(dir_);
            EXPECT_EQ(store.GetInt("a"), 1);
            EXPECT_EQ(store.GetInt("b"), 2);
            // The default -1 shows that c is absent when its record was cut, while a and b in
            // front of it are kept in every case.
            EXPECT_EQ(store.GetInt("c", -1), c.c);
            EXPECT_EQ(HasDamagedCopy(journal()), c.damaged);
            EXPECT_EQ(log.Count(LogLevel::Warning), c.damaged ? 1u : 0u);
            if (c.damaged) {
                EXPECT_TRUE(log.Contains(journal()));
            }
        }
        // The spoiled journal was dealt with by the first opening, so this one depends on what
        // that store saved.
        KeyValueStore reopened(dir_);
        EXPECT_EQ(reopened.GetInt("b"), 2) << "the good records were committed";
    }
}

TEST_F(KeyValueStoreTest, FailedJournalWriteNeverRollsTheDatabaseBack) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The default action of this signal would kill the child; when it is ignored, a write
        // beyond the limit fails with an error that the store has to handle.
        signal(SIGXFSZ, SIG_IGN);
        auto* store = new KeyValueStore(dir_);
        store->SetInt("boosters", 1);
        store->SetFloat("money", 100);
        // Grow the journal without growing the database, then cap the file size just past it so
        // the next journal write fails the way a full disk fails it.
        store->SetString("pad", std::string(60000, 'p'));
        store->DeleteKey("pad");
        struct rlimit limit {};
        // The limit is four bytes past the journal's current end, and a record header alone takes
        // eight, so the next record cannot fit. The limit applies to each file separately, and the
        // smaller database can still grow.
        limit.rlim_cur = limit.rlim_max = fs::file_size(dir_ + "/" + KeyValueStore::kJournalName) + 4;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        // From here on the journal cannot take the changes, so they can reach the disk only
        // through the database.
        store->SetInt("boosters", 3);
        store->SetFloat("money", 300);
        store->Save();
        delete store;  // a clean exit
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Status 3 would mean that the limit could not be set, in which case the test has proved
    // nothing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    CaptureLogSink log;
    ScopedLogSink scoped(log);
    KeyValueStore store(dir_);
    // Replaying older journal records over the newer database values would bring back 1 and 100.
    EXPECT_EQ(store.GetInt("boosters"), 3);
    EXPECT_EQ(store.GetFloat("money"), 300.0f);
    EXPECT_FALSE(store.HasKey("pad"));
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(KeyValueStoreTest, JournalFarLargerThanAnyCapReplaysWhole) {
    // 70 MiB of writes that never reach a commit before the kill.
    constexpr int kKeys = 70;
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(progress[0]);
        auto* store = new KeyValueStore(dir_);
        // Each value is 1 MiB of a single letter, so the 70 keys write far more than the journal
        // is allowed to hold.
        for (int i = 0; i < kKeys; ++i) store->SetString("big" + std::to_string(i), std::string(1 << 20, char('a' + i % 26)));
        store->SetInt("last", 7);
        char ok = 1;
        if (write(progress[1], &ok, 1) != 1) _exit(2);
        // The child stays alive with its store open, so the kill is the only way it can end.
        pause();
    }
    close(progress[1]);
    char ok = 0;
    // This blocks until all writes are done. If the child died early, the read would return 0 and
    // the test would stop here.
    ASSERT_EQ(read(progress[0], &ok, 1), 1);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(progress[0]);
    // 16 MiB is far below the 70 MiB written, so the store must have moved data to the database
    // without being asked to commit.
    EXPECT_LT(fs::file_size(journal()), 16u << 20) << "the journal is emptied long before any cap";

    CaptureLogSink log;
    ScopedLogSink scoped(log);
    KeyValueStore store(dir_);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(HasDamagedCopy(journal()));
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(store.GetString("big" + std::to_string(i)).size(), 1u << 20) << i;
    EXPECT_EQ(store.GetInt("last"), 7);
}

// Many kills at random moments over one folder: every write the child reported is there after the
// restart, and no kill leaves anything that reads as damage. FOAM_KILL_ROUNDS runs more rounds.
TEST_F(KeyValueStoreTest, RepeatedKillsOverOneFolderLoseNoReportedWrite) {
    int rounds = 30;
    // atoi gives 0 for text that is not a number, and max turns that into one round.
    if (const char* env = std::getenv("FOAM_KILL_ROUNDS")) rounds = std::max(1, std::atoi(env));
    // The process id changes the kill points from one run of the tests to the next.
    srand(static_cast<unsigned>(getpid()));
    int32_t counter = 0;  // the child continues the count from what it finds
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(progress[0]);
            auto* store = new KeyValueStore(dir_);
            // An absent counter reads as 0, so the first round starts at 1 and later ones go on
            // from the value they find.
            for (int32_t i = store->GetInt("counter") + 1;; ++i) {
                store->SetInt("counter", i);
                // Lengths from 0 to 299 vary the record size, so kills fall at different places
                // within a record.
                store->SetString("text" + std::to_string(i % 7), std::string(size_t(i % 300), 'x'));
                // 13 and 101 have no common factor, so commits and checkpoints meet in varying
                // distances and coincide only every 1313 writes.
                if (i % 13 == 0) store->Commit();
                if (i % 101 == 0) store->Checkpoint();
                if (write(progress[1], &i, sizeof i) != sizeof i) _exit(2);
            }
        }
        close(progress[1]);
        int32_t i = 0;
        // Between 1 and 2000 reports are read before the kill, which covers both very young stores
        // and ones with many commits.
        int reads = 1 + rand() % 2000;
        for (int n = 0; n < reads && read(progress[0], &i, sizeof i) == sizeof i; ++n) counter = std::max(counter, i);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(progress[0]);

        CaptureLogSink log;
        ScopedLogSink scoped(log);
        KeyValueStore store(dir_);
        ASSERT_GE(store.GetInt("counter"), counter);
        // The child may have saved more than it reported, so the next round is measured against
        // what was really found.
        counter = store.GetInt("counter");
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
    }
    // The folder is never emptied between rounds, so a copy set aside in any of them would still
    // be here.
    EXPECT_FALSE(HasDamagedCopy(journal()));
    EXPECT_FALSE(HasDamagedCopy(db()));
}

TEST_F(KeyValueStoreTest, SavedFloatsOutsideFloatRangeReadAsTheDefault) {
    {
        // Closing this store puts both keys into the database, and frees the file for the direct
        // edits below.
        KeyValueStore store(dir_);
        store.SetFloat("fine", 2.5f);
        store.SetFloat("journal_nan", 1);
    }
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
    // The columns are key, type and value, with type 2 for a float. 1e39 fits a double but not a
    // float, 9e999 is infinite even as a double, and NULL is what SQLite stores for NaN.
    // 3.4028234e38 is just inside the float range and must stay readable.
    ASSERT_EQ(sqlite3_exec(h,
                           "INSERT INTO prefs VALUES('big', 2, 1e39), ('nan', 2, NULL), ('max', 2, 3.4028234e38),"
                           "('inf', 2, 9e999)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    // A killed run's journal holding NaN for a key the database has as 1.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        (new KeyValueStore(dir_))->SetFloat("journal_nan", std::nanf(""));
        _exit(0);
    }
    waitpid(pid, nullptr, 0);

    CaptureLogSink log;
    ScopedLogSink scoped(log);
    KeyValueStore store(dir_);
    EXPECT_EQ(store.GetFloat("fine", -1), 2.5f);
    EXPECT_EQ(store.GetFloat("max", -1), 3.4028234e38f);
    for (const char* key : {"big", "nan", "inf", "journal_nan"}) {
        SCOPED_TRACE(key);
        // For journal_nan the default also shows that the journal's NaN replaced the 1 in the
        // database instead of being skipped.
        EXPECT_EQ(store.GetFloat(key, -1), -1.0f);
        EXPECT_TRUE(log.Contains(std::string("'") + key + "'"));
    }
    // One warning for each of the four bad keys and none for fine or max.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
}

// Runs `body` in a child that cannot write `dir` (a non-root user when the tests run as root) and
// returns its exit status.
int RunWithoutWriteAccess(const std::string& dir, int (*body)(const std::string&)) {
    pid_t pid = fork();
    if (pid == 0) {
        // Root is not held back by permission bits, so removing write access is not enough and the
        // child has to change its user. The folder was made by mkdtemp for its owner only, hence
        // the wider mode that lets the new user in.
        if (geteuid() == 0) {
            // nobody: can read the saves (0644 files, 0755 folder) but not write them.
            chmod(dir.c_str(), 0755);
            // The group must change first, because after setuid the process no longer has the
            // right to change it.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        } else {
            chmod(dir.c_str(), 0555);
        }
        int rc = body(dir);
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Write access is restored from the parent so that later steps and TearDown can change the
    // folder again.
    chmod(dir.c_str(), 0755);
    // 90 means that the user could not be changed and 100 that the child was killed; bodies should
    // return other numbers.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(KeyValueStoreTest, ReadOnlySaveFolderLoadsTheSavesAndSaysProgressIsNotSaved) {
    {
        KeyValueStore store(dir_);
        store.SetInt("money", 300);
    }
    // A killed run leaves a newer write in the journal.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        (new KeyValueStore(dir_))->SetInt("boosters", 3);
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    // A failed expectation in the child would not reach the parent's test, so each check gets its
    // own exit code, and 0 means that all passed.
    int rc = RunWithoutWriteAccess(dir_, [](const std::string& dir) {
        CaptureLogSink log;
        ScopedLogSink scoped(log);
        KeyValueStore store(dir);
        if (store.persistent()) return 1;
        // money comes from the database and boosters only from the journal, so both must be
        // readable without writing to either.
        if (store.GetInt("money") != 300 || store.GetInt("boosters") != 3) return 2;
        if (log.Count(LogLevel::Error) != 1 || !log.Contains("progress will not be saved")) return 3;
        store.SetInt("money", 5);  // kept in memory only
        return store.GetInt("money") == 5 ? 0 : 4;
    });
    EXPECT_EQ(rc, 0);

    // Writable again, with a WAL index left read-only: commits work.
    std::ofstream(db() + "-shm") << std::string(32768, '\0');
    chmod((db() + "-shm").c_str(), 0444);
    {
        CaptureLogSink log;
        ScopedLogSink scoped(log);
        KeyValueStore store(dir_);
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.GetInt("money"), 300);
        store.SetInt("money", 400);
        store.Save();
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
    // The store above is closed by its block, so this one reads 400 from disk and not from memory.
    EXPECT_EQ(KeyValueStore(dir_).GetInt("money"), 400);
}

TEST_F(KeyValueStoreTest, LockPathThatIsAFolderIsNotReportedAsInUse) {
    // A folder in place of the lock file makes opening it fail for a reason other than another
    // store holding the lock.
    fs::create_directories(dir_ + "/prefs.lock");
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    KeyValueStore store(dir_);
    EXPECT_FALSE(store.persistent());
    EXPECT_FALSE(log.Contains("in use"));
    EXPECT_TRUE(log.Contains(dir_ + "/prefs.lock"));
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
        // This value stays in the second store's memory and must not disturb the first store's 3.
        second.SetInt("hp", 1);
    }
    first.SetInt("money", 5);
    first.Save();
    EXPECT_TRUE(first.persistent());
    EXPECT_EQ(first.GetInt("hp"), 3);
}

TEST_F(KeyValueStoreTest, UnusableFolderKeepsValuesInMemory) {
    // A regular file cannot contain a folder, so creating the save folder fails for every user,
    // root included.
    std::string file = dir_ + "/plain-file";
    std::ofstream(file) << "x";
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    KeyValueStore store(file + "/saves");
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    store.SetInt("hp", 4);
    // Save has nowhere to write here and must leave the value in memory readable.
    store.Save();
    EXPECT_EQ(store.GetInt("hp"), 4);
}

}  // namespace
}  // namespace engine

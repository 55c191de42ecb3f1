/*
 * Pins the text that CurrencyManager's static helpers make from amounts and durations, and the
 * seconds its Offline derives from a written date. The tests need no world or fixture: a table of
 * inputs goes through one call and the outcome is compared, with the input printed on failure. Log
 * output is part of the contract for out-of-range amounts and unreadable dates, so those tests
 * install a capturing sink before making the calls they check.
 */
#include "game/economy/CurrencyManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "engine/core/Log.h"

namespace {

// Two-letter suffixes follow the single letters: "aa" sits at 4 and "az" 25 places later at 29,
// the highest index checked.
TEST(CurrencyManagerTest, SuffixTable) {
    EXPECT_EQ(CurrencyManager::format[0], "K");
    EXPECT_EQ(CurrencyManager::format[3], "T");
    EXPECT_EQ(CurrencyManager::format[4], "aa");
    EXPECT_EQ(CurrencyManager::format[29], "az");
}

TEST(CurrencyManagerTest, Convert) {
    struct Case {
        double input;
        const char* text;
    };
    // The suffix is picked before rounding, so 999999 becomes 999.999 and prints as 1000K, not 1M.
    // Ties go to the even digit: 2.5 gives 2, and 1.25e9 gives 1,2B. The decimal separator is a
    // comma.
    for (const Case& c : {
             Case{0, "0"},           Case{200, "200"},       Case{0.5, "0"},          Case{1.5, "2"},
             Case{2.5, "2"},         Case{999.4, "999"},     Case{999.5, "1000"},     Case{-1234.6, "-1235"},
             Case{1000, "1K"},       Case{1500, "1,5K"},     Case{12340, "12,3K"},    Case{12350, "12,4K"},
             Case{99950, "100K"},    Case{100000, "100K"},   Case{250000, "250K"},    Case{999999, "1000K"},
             Case{3000000, "3M"},    Case{1.25e9, "1,2B"},   Case{4.5e12, "4,5T"},    Case{7e15, "7aa"},
             Case{2.5e92, "250az"},
         }) {
        EXPECT_EQ(CurrencyManager::Convert(c.input), c.text) << c.input;
    }
}

TEST(CurrencyManagerTest, ConvertBeyondTheLastSuffixLogs) {
    engine::CaptureLogSink sink;
    engine::ScopedLogSink scope(sink);
    // The amount is still divided by the last step, 1e90, which leaves 2000, but the text carries
    // no suffix.
    EXPECT_EQ(CurrencyManager::Convert(2e93), "2000");
    EXPECT_TRUE(sink.Contains("offline: 2000"));
}

TEST(CurrencyManagerTest, ConvertTime2) {
    struct Case {
        int second;
        const char* text;
    };
    // Hours and days appear only once reached. 90061 s is one of each unit, and days may grow to
    // three digits.
    for (const Case& c : {Case{0, "00:00"}, Case{59, "00:59"}, Case{307, "05:07"}, Case{3599, "59:59"},
                          Case{3600, "01:00:00"}, Case{86399, "23:59:59"}, Case{86400, "01:00:00:00"},
                          Case{86400 + 3600 + 61, "01:01:01:01"}, Case{100 * 86400, "100:00:00:00"}}) {
        EXPECT_EQ(CurrencyManager::ConvertTime2(c.second), c.text) << c.second;
    }
}

TEST(CurrencyManagerTest, ConvertTime) {
    struct Case {
        int second;
        const char* text;
    };
    // At most two units are shown and the rest is dropped: 3700 s loses its 40 s. A zero second
    // unit leaves the trailing space.
    for (const Case& c : {Case{0, "0s"}, Case{42, "42s"}, Case{60, "1m "}, Case{307, "5m 7s"}, Case{3600, "1h "},
                          Case{3700, "1h 1m"}, Case{7200, "2h "}, Case{86400, "1d "}, Case{90000, "1d 1h"},
                          Case{3 * 86400 + 59, "3d "}}) {
        EXPECT_EQ(CurrencyManager::ConvertTime(c.second), c.text) << c.second;
    }
}

TEST(CurrencyManagerTest, OfflineCountsSecondsSinceALocalDateTime) {
    EXPECT_EQ(CurrencyManager::Offline(""), 0);
    std::time_t then = std::time(nullptr) - 90;
    std::tm local{};
    // The written forms carry no time zone, so the fields must be local time.
    localtime_r(&then, &local);
    const int sinceMinute = local.tm_sec;
    // At 10:15:20 a date without a time reads as midnight, which adds 36920 s to the 90.
    const int sinceMidnight = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    struct Case {
        const char* format;
        int extra;  // seconds the written form leaves out
    };
    for (const Case& c : {Case{"%Y-%m-%d %H:%M:%S", 0}, Case{"%Y-%m-%dT%H:%M:%S", 0}, Case{"%Y/%m/%d %H:%M:%S", 0},
                          Case{"%m/%d/%Y %H:%M:%S", 0}, Case{"%Y-%m-%d %H:%M", sinceMinute},
                          Case{"%Y/%m/%d %H:%M", sinceMinute}, Case{"%Y-%m-%d", sinceMidnight},
                          Case{"%Y/%m/%d", sinceMidnight}, Case{"%m/%d/%Y", sinceMidnight}}) {
        char text[40];
        std::strftime(text, sizeof text, c.format, &local);
        EXPECT_NEAR(CurrencyManager::Offline(text), 90 + c.extra, 2) << text;
    }
    EXPECT_GT(CurrencyManager::Offline("2024-02-29 12:00"), 0);  // a leap day

    engine::CaptureLogSink sink;
    engine::ScopedLogSink scope(sink);
    // Impossible days such as 30 February must be refused, not rolled over into March.
    const char* bad[] = {"yesterday",           "2024-13-01 00:00:00", "2024-05-01 10:00:00 trailing",
                         "2024-02-30",          "2023-02-29 10:00",    "2024/04/31 08:00:00",
                         "2024-05-01 25:00",    "2024-05-01 10:60",    "2024-05-01 10:00:60",
                         "05-01-2024",          "2024-05-01 13:00 PM", "2024-05-01 "};
    for (const char* text : bad) EXPECT_EQ(CurrencyManager::Offline(text), 0) << text;
    // One warning for each bad text; the sink starts after the valid calls, so those are not
    // counted.
    EXPECT_EQ(sink.Count(engine::LogLevel::Warning), std::size(bad));
}

}  // namespace

// Data records, in-class registration, read-only properties and wide registrations.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/DumpWriter.h"
#include "engine/io/RecordFile.h"
#include "engine/io/SceneFile.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// A nested record registered from inside the class, so it can be a field of other records.
class Answer {
public:
    // Being a member, Bind may take the addresses of private fields. Files use the names given
    // here, "text" and "points", not the member names.
    static void Bind(TypeBuilder<Answer>& type) { type.Field<&Answer::text_>("text").Field<&Answer::points_>("points"); }
    const std::string& text() const { return text_; }
    int points() const { return points_; }

private:
    std::string text_;
    int points_ = 1;
};

// A plain struct and not a Component, so it can be loaded from a data file but not attached to an
// object in a scene.
struct Question {
    std::string prompt;
    std::vector<Answer> answers;
    int correct = 0;
    float seconds = 10;  // left out of files: keeps this default
    Vector3 cameraOffset;
};

// A behaviour whose registered state is private; its output is a read-only property.
class Mover final : public Behaviour {
public:
    // Shows the three kinds of registration: speed can be read and written, grounded has only a
    // getter and so can be dumped but not loaded, and Land can be called by name although it is
    // private.
    static void Bind(TypeBuilder<Mover>& type) {
        type.Field<&Mover::speed_>("speed").Property<&Mover::grounded>("grounded").Method<&Mover::Land>("Land");
    }
    bool grounded() const { return grounded_; }
    float speed() const { return speed_; }

private:
    // The only place that sets grounded_, so a true value proves that the call by name arrived.
    void Land() { grounded_ = true; }
    float speed_ = 1;
    bool grounded_ = false;
};

// Has 80 fields, more than sixty-four, and each defaults to its own index. A value read through
// the registration therefore tells which field was really reached.
struct Wide final : public Component {
    int f0 = 0;
    int f1 = 1;
    int f2 = 2;
    int f3 = 3;
    int f4 = 4;
    int f5 = 5;
    int f6 = 6;
    int f7 = 7;
    int f8 = 8;
    int f9 = 9;
    int f10 = 10;
    int f11 = 11;
    int f12 = 12;
    int f13 = 13;
    int f14 = 14;
    int f15 = 15;
    int f16 = 16;
    int f17 = 17;
    int f18 = 18;
    int f19 = 19;
    int f20 = 20;
    int f21 = 21;
    int f22 = 22;
    int f23 = 23;
    int f24 = 24;
    int f25 = 25;
    int f26 = 26;
    int f27 = 27;
    int f28 = 28;
    int f29 = 29;
    int f30 = 30;
    int f31 = 31;
    int f32 = 32;
    int f33 = 33;
    int f34 = 34;
    int f35 = 35;
    int f36 = 36;
    int f37 = 37;
    int f38 = 38;
    int f39 = 39;
    int f40 = 40;
    int f41 = 41;
    int f42 = 42;
    int f43 = 43;
    int f44 = 44;
    int f45 = 45;
    int f46 = 46;
    int f47 = 47;
    int f48 = 48;
    int f49 = 49;
    int f50 = 50;
    int f51 = 51;
    int f52 = 52;
    int f53 = 53;
    int f54 = 54;
    int f55 = 55;
    int f56 = 56;
    int f57 = 57;
    int f58 = 58;
    int f59 = 59;
    int f60 = 60;
    int f61 = 61;
    int f62 = 62;
    int f63 = 63;
    int f64 = 64;
    int f65 = 65;
    int f66 = 66;
    int f67 = 67;
    int f68 = 68;
    int f69 = 69;
    int f70 = 70;
    int f71 = 71;
    int f72 = 72;
    int f73 = 73;
    int f74 = 74;
    int f75 = 75;
    int f76 = 76;
    int f77 = 77;
    int f78 = 78;
    int f79 = 79;
};

}  // namespace

// FOAM_BIND lets a class register itself through its own Bind, which can reach private members.
// FOAM_REFLECT lists members from outside and is used here for types whose fields are public.
FOAM_BIND(Answer)
FOAM_REFLECT(Question, prompt, answers, correct, seconds, cameraOffset)
FOAM_BIND(Mover)
FOAM_REFLECT(Wide, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73, f74, f75, f76, f77, f78, f79)

class RecordFileTest : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned. Writing the same name again replaces the file.
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir.path + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // The test framework builds a new fixture for each test, so no test sees the files of another.
    test_support::TempDir dir{"foam-records"};
};

TEST_F(RecordFileTest, ArraysAndObjectsOfRecordsLoadWithNestedRecordsAndDefaults) {
    std::string array = Write("quiz.json", R"([
        // comments are allowed, as in scene files
        {"prompt": "2 + 2?", "answers": [{"text": "4", "points": 3}, {"text": "5"}], "correct": 0},
        {"prompt": "Capital of France?", "correct": 1, "cameraOffset": [0, 2, -4]}
    ])");
    std::vector<Question> quiz;
    std::string error;
    ASSERT_TRUE(io::LoadRecords(array, quiz, error)) << error;
    ASSERT_EQ(quiz.size(), 2u);
    EXPECT_EQ(quiz[0].prompt, "2 + 2?");
    ASSERT_EQ(quiz[0].answers.size(), 2u);
    EXPECT_EQ(quiz[0].answers[0].points(), 3);
    EXPECT_EQ(quiz[0].answers[1].text(), "5");
    EXPECT_EQ(quiz[0].answers[1].points(), 1) << "left out: the default";
    EXPECT_EQ(quiz[1].correct, 1);
    // Neither record in the file gives seconds, so the member's own default of 10 has to survive
    // the load.
    EXPECT_FLOAT_EQ(quiz[1].seconds, 10);
    EXPECT_FLOAT_EQ(quiz[1].cameraOffset.z, -4);

    // An object of named records, found under the asset root without its extension.
    World world;
    world.resources().SetRoot(dir.path);
    Write("named.json", R"({"b": {"prompt": "second"}, "a": {"prompt": "first"}})");
    // quiz still holds the two records of the first load. A size of 2 afterwards, and not 4, shows
    // that loading replaces the contents. The world is passed because the bare name is looked up
    // under its asset root.
    ASSERT_TRUE(io::LoadRecords("named", quiz, error, &world)) << error;
    ASSERT_EQ(quiz.size(), 2u);
    // The file lists b before a, yet a's record comes first: named records arrive in the order of
    // their keys, not of the file.
    EXPECT_EQ(quiz[0].prompt, "first");
}

TEST_F(RecordFileTest, BadFilesNameTheFileTheJsonPathAndTheProblemAndLoadNothing) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each expected text is only a part of the message, enough to pin down the place and the
    // problem. Records are addressed by index or name, as in /1/correct or /q, and elements of a
    // nested list with brackets, as in /0/answers[0]/text. The 1.5 must be refused, not cut down
    // to 1.
    const Case cases[] = {
        {R"([{"prompt": "ok"}, {"correct": 1.5}])", "bad.json: /1/correct: expected an integer"},
        {R"([{"colour": "red"}])", "/0/colour: unknown field 'colour' of Question (fields: prompt, answers"},
        {R"([{"answers": [{"text": 4}]}])", "/0/answers[0]/text: expected a string"},
        {R"([{"answers": [{"txt": "x"}]}])", "unknown field 'txt' of Answer (fields: text, points)"},
        {R"({"q": 3})", "bad.json: /q: expected a Question record"},
        {R"("quiz")", "expected an array of Question records or an object of named records"},
        {R"([{"prompt": "a", )", "bad.json: parse error at line 1"},
    };
    for (const Case& c : cases) {
        // The vector starts with one marked record so that a partial load would show. In the first
        // case a good record comes before the broken one, and even that must not reach the vector.
        std::vector<Question> quiz(1);
        quiz[0].prompt = "kept";
        std::string error;
        EXPECT_FALSE(io::LoadRecords(Write("bad.json", c.json), quiz, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n" << error;
        ASSERT_EQ(quiz.size(), 1u) << "a bad file loads nothing";
        EXPECT_EQ(quiz[0].prompt, "kept");
    }
    std::vector<Question> quiz;
    std::string error;
    EXPECT_FALSE(io::LoadRecords(dir.path + "/missing", quiz, error));
    EXPECT_NE(error.find("no such data file"), std::string::npos) << error;
}

TEST(ReflectionTest, PrivateStateBindsFromInsideTheClassAndPropertiesAreReadOnly) {
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    World world;
    io::InstallSceneLoader(world);
    test_support::TempDir dir{"foam-bind"};
    std::ofstream(dir.path + "/good.json") << R"({"objects": [{"name": "M", "components": [{"type": "Mover", "speed": 4}]}]})";
    // Holds two separate faults in two objects. Both are looked for in one error text below, so
    // reading has to go on after the first.
    std::ofstream(dir.path + "/bad.json")
        << R"({"objects": [{"name": "M", "components": [{"type": "Mover", "grounded": true}]},
                           {"name": "Q", "components": [{"type": "Question"}]}]})";
    std::string error;
    ASSERT_NE(world.LoadSceneFileNow(dir.path + "/good.json", "Good", -1, LoadSceneMode::Single, &error), nullptr)
        << error;
    Mover* mover = world.FindObjectOfType<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(mover->speed(), 4);
    // The result of 1 stands for the single Mover that took the message. The call also sets
    // grounded_, which the dump check below depends on.
    EXPECT_EQ(mover->gameObject().SendMessage("Land"), 1) << "a private operation is callable by name";

    io::DumpWriter writer(world);
    Json dumped = io::DumpComponents(mover->gameObject(), writer);
    // The Mover is at index 1 although it is the only component the file lists, so entry 0 is one
    // the object did not get from the file. The dump shows the read-only property next to the
    // field.
    EXPECT_EQ(dumped[1]["grounded"], true) << dumped.dump();
    EXPECT_EQ(dumped[1]["speed"], 4.0) << dumped.dump();

    GameObject& copy = world.Instantiate(mover->gameObject());
    // The copy must carry the loaded 4 and not the default 1, although speed_ is private.
    EXPECT_FLOAT_EQ(copy.GetComponent<Mover>()->speed(), 4);

    // A scene with errors gives null instead of a partly built scene, and the reasons come back in
    // error.
    EXPECT_EQ(world.LoadSceneFileNow(dir.path + "/bad.json", "Bad", -1, LoadSceneMode::Single, &error), nullptr);
    EXPECT_NE(error.find("/objects/0/components/0/grounded: 'grounded' of Mover is a read-only property"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("'Question' is a data record, not a component"), std::string::npos) << error;
}

TEST(ReflectionTest, RegistrationsTakeMoreThanSixtyFourFields) {
    const TypeInfo* info = TypeRegistry::instance().Find("Wide");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->fields.size(), 80u);
    EXPECT_EQ(info->fields.back().name, "f79");
    World world;
    Wide& w = world.CreateGameObject("W").AddComponent<Wide>();
    // access returns an untyped pointer into the given instance, so the cast must match the
    // field's declared type. Index 79 is f79, whose default is 79.
    EXPECT_EQ(*static_cast<int*>(info->fields[79].access(&w)), 79);
}

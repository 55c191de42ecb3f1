/*
 * Runs the puzzle-room mini-game as a small scene and checks the manager's clock, the rooms'
 * boards and doors, a door countdown, the bots' choice of a half and two list helpers. The fixture
 * builds the scene in its constructor; tests then post events or call a component directly, and
 * step frames to let timers and movement play out. Manager and rooms point at each other, so rooms
 * are made first and linked afterwards. Expected times and step counts rest on frames of a
 * sixtieth of a second. One index names the same half among grounds, replacements and answer
 * labels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/bots/BotController.h"
#include "game/events/EventDispatcher.h"
#include "game/minigames/Room.h"
#include "game/minigames/puzzle/PuzzleManager.h"
#include "game/minigames/puzzle/Utilities.h"
#include "game/minigames/puzzle/WhichDoor.h"
#include "tests/game/bots/BotTestWorld.h"

using engine::Vector3;
using Framework::EventDispatcher;
using Framework::EventID;

namespace {

size_t CountStartingWith(const engine::CaptureLogSink& log, const std::string& prefix) {
    // Searching backwards from position 0 can match just at the very start, so this is a
    // starts-with test that does not scan the rest of the entry.
    return static_cast<size_t>(std::count_if(log.entries().begin(), log.entries().end(),
                                             [&](const engine::LogEntry& e) { return e.text.rfind(prefix, 0) == 0; }));
}

Question MakeQuestion(const std::string& text, const std::string& right, const std::string& wrong,
                      const std::string& picture = "") {
    Question q;
    q.questionText = text;
    q.questionImage = picture;
    // The right answer goes in first, so finding it on the second label proves that the room, not
    // the question, decided the side.
    q.answers = {{right, true}, {wrong, false}};
    return q;
}

// The manager with two rooms as the arena builds them: a board whose answer and question labels sit on
// their own panels, the splitter, the door, the two halves with their stand points and replacements.
class PuzzleRoomsTest : public ::testing::Test, public BotTestWorld {
protected:
    // Gate and rooms exist before the manager because its fields take pointers to them. No frame
    // passes in here, so the fields are filled before a test's first Step lets the manager start.
    PuzzleRoomsTest() {
        engine::GameObject& root = world().CreateGameObject("PuzzleRooms");
        gate = &world().CreateGameObject("Gate", &root.transform());
        gate->transform().SetPosition({0, -4.2f, 0});
        for (int k = 0; k < 2; ++k) MakeRoom(root, k);
        manager = &root.AddComponent<PuzzleManager>();
        for (Room* r : rooms) r->puzzleManager = manager;  // built before the manager they find at creation
        manager->gate = gate;
        manager->rooms = {rooms[0], rooms[1]};
        // One turn lasts 5 + 10 = 15 s. The times expected in the clock test follow from these two
        // values and must change with them.
        manager->waitTime = 5;
        manager->answerTime = 10;
        manager->textGate = &Label(root, "GateLabel");
        // The order matters: after ShowAnswer the wrong side is expected in entry 0 and the right
        // side in entry 1.
        for (auto c : {engine::Color{1, 0, 0, 1}, engine::Color{0, 1, 0, 1}, engine::Color{0.2f, 0.2f, 0.2f, 1}})
            manager->colorScreen.push_back(std::make_shared<engine::Material>(c));
        manager->questions = {MakeQuestion("Q1", "right1", "wrong1"), MakeQuestion("Q2", "right2", "wrong2", "Pic"),
                              MakeQuestion("Q3", "right3", "wrong3")};
    }
    engine::Text& Label(engine::GameObject& parent, const std::string& name) {
        engine::GameObject& panel = world().CreateGameObject(name + "Panel", &parent.transform());
        return world().CreateGameObject(name, &panel.transform()).AddComponent<engine::Text>();
    }
    Room& MakeRoom(engine::GameObject& root, int k) {
        engine::GameObject& go = world().CreateGameObject("Room" + std::to_string(k + 1), &root.transform());
        engine::GameObject& board = world().CreateGameObject("Board", &go.transform());
        board.AddComponent<engine::MeshFilter>();
        board.AddComponent<engine::MeshRenderer>();
        Room& room = go.AddComponent<Room>();
        room.textAnswer1 = &Label(board, "Answer1");
        room.textAnswer2 = &Label(board, "Answer2");
        room.textQuestion = &Label(board, "Question");
        room.questionImage = &world().CreateGameObject("Picture", &room.textQuestion->transform()).AddComponent<engine::Image>();
        room.splitter = &world().CreateGameObject("Splitter", &go.transform());
        room.door = &world().CreateGameObject("Door", &go.transform());
        room.door->transform().SetLocalPosition({0, -1.6f, 10});
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& g = world().CreateGameObject("Ground" + std::to_string(i), &go.transform());
            // The stand point has to stay the first child of its ground, since the bot test reads
            // it with GetChild(0). Slot 0 stands at x = -2.5 and slot 1 at x = 2.5.
            world().CreateGameObject("Stand", &g.transform()).transform().SetLocalPosition({i == 0 ? -2.5f : 2.5f, 0, 5});
            room.grounds.push_back(&g);
            engine::GameObject& hole = world().CreateGameObject("NoGround" + std::to_string(i), &go.transform());
            // Replacements start hidden. ShowAnswer reveals the one on the wrong side and
            // ResetState hides it again.
            hole.SetActive(false);
            room.noGrounds.push_back(&hole);
        }
        room.exit = &world().CreateGameObject("Exit", &go.transform()).transform();
        rooms.push_back(&room);
        return room;
    }
    EventDispatcher& bus() { return EventDispatcher::Instance(world()); }

    engine::GameObject* gate = nullptr;
    std::vector<Room*> rooms;
    PuzzleManager* manager = nullptr;
};

TEST_F(PuzzleRoomsTest, TheClockRunsAnswerPhasesAndOpensTheGateEverySecondTurn) {
    Step();  // the manager starts
    bus().PostEvent(EventID::Game3);
    std::vector<float> answerStarts, gateOpenings;
    std::vector<std::pair<float, std::string>> labels;
    bool wasAnswering = false, wasOpen = false;
    // 80 s leaves room for the third gate opening at 75 s.
    const int frames = static_cast<int>(80 / kFrame);
    for (int f = 1; f <= frames; ++f) {
        Step();
        const float t = f * kFrame;
        // Comparing with the previous frame records the moment a flag rises, giving one entry per
        // phase instead of one per frame.
        if (manager->answer && !wasAnswering) answerStarts.push_back(t);
        if (manager->gateOpen && !wasOpen) gateOpenings.push_back(t);
        wasAnswering = manager->answer;
        wasOpen = manager->gateOpen;
        // Samples fall on half seconds (0.5, 1.5, ...), away from the whole seconds where the
        // countdown changes, so a frame of drift cannot alter the expected text.
        if (f % 60 == 30) labels.emplace_back(t, manager->textGate->text);
    }
    auto near = [](const std::vector<float>& got, std::vector<float> want) {
        // Too few entries fail, while extra ones pass: the run also covers answer phases after 35
        // s, which are not compared. Each compared time may be off by three frames, 0.05 s.
        if (got.size() < want.size()) return false;
        for (size_t i = 0; i < want.size(); ++i)
            if (std::abs(got[i] - want[i]) > 3 * kFrame) return false;
        return true;
    };
    EXPECT_TRUE(near(answerStarts, {5, 20, 35})) << ::testing::PrintToString(answerStarts);
    EXPECT_TRUE(near(gateOpenings, {15, 45, 75})) << ::testing::PrintToString(gateOpenings);
    // The label counts down from 15 in the cycles that end with the gate opening, and is empty between.
    for (auto& [t, text] : labels) {
        // The gate opens every second turn, so the pattern repeats after 30 s. At t = 31.5 the
        // remainder is 1.5 and the label must read floor(13.5) = 13; at t = 16.5 it must be empty.
        const float inCycle = std::fmod(t, 30.0f);
        if (inCycle < 15)
            EXPECT_EQ(text, std::to_string(static_cast<int>(std::floor(15 - inCycle)))) << "at " << t;
        else
            EXPECT_EQ(text, "") << "at " << t;
    }
}

TEST_F(PuzzleRoomsTest, SetupRunsOnceWithOneShuffleAndRoomsInAlternateGroups) {
    Step();
    engine::CaptureLogSink log;
    engine::ScopedLogSink scope(log);
    bus().PostEvent(EventID::Game3);
    // Copied after the first post, because setup shuffles the list. The second post must then
    // leave this order as it is.
    const std::vector<std::string> order = {manager->questions[0].questionText, manager->questions[1].questionText,
                                            manager->questions[2].questionText};
    bus().PostEvent(EventID::Game3);
    EXPECT_TRUE(manager->start);
    // Two entries for each prefix match one setup of two rooms; a second setup would add to the
    // counts.
    EXPECT_EQ(CountStartingWith(log, "Even "), 2u);
    EXPECT_EQ(CountStartingWith(log, "r "), 2u);
    EXPECT_EQ(manager->questions[0].questionText, order[0]);
    EXPECT_EQ(manager->questions[2].questionText, order[2]);
    // The flag goes by position counted from one: index 0 is not even, index 1 is.
    EXPECT_FALSE(rooms[0]->isEven);
    EXPECT_TRUE(rooms[1]->isEven);
    EXPECT_EQ(rooms[0]->question.questionText, order[0]);
    EXPECT_FLOAT_EQ(manager->gateY, -4.2f);
}

TEST_F(PuzzleRoomsTest, RoomWithoutPictureCentresItsTextAndShowsTheRightAnswerOnItsSide) {
    Step();
    Room& room = *rooms[0];
    // Called directly, so no shuffle or manager clock decides which question the room shows.
    room.SetUpRoom(MakeQuestion("No picture", "right", "wrong"), false, 0);
    EXPECT_FALSE(room.questionImage->gameObject().activeSelf());
    EXPECT_EQ(room.textQuestion->alignment, engine::TextAnchor::MiddleCenter);
    Room& other = *rooms[1];
    other.SetUpRoom(MakeQuestion("Picture", "right", "wrong", "Resources/Puzzle/Circle"), true, 1);
    EXPECT_TRUE(other.questionImage->gameObject().activeSelf());
    EXPECT_EQ(other.questionImage->spritePath, "Resources/Puzzle/Circle");

    // Drawn until the right answer lands on slot 2 (t = 1).
    for (int i = 0; i < 64 && room.trueSide != 1; ++i) room.SetUpRoom(MakeQuestion("Q", "right", "wrong"), false, 0);
    // Stops the test if 64 draws never put the right answer on slot 2, since the checks below take
    // ground 1 as the right half.
    ASSERT_EQ(room.trueSide, 1);
    EXPECT_EQ(room.textAnswer1->text, "wrong");
    EXPECT_EQ(room.textAnswer2->text, "right");
    room.ResetState();
    engine::MeshRenderer* screen = room.Screen();
    ASSERT_NE(screen, nullptr);
    room.ShowAnswer();
    // With trueSide = 1 the wrong half is index 0: its ground disappears and its replacement takes
    // over, while index 1 keeps its ground.
    EXPECT_FALSE(room.grounds[0]->activeSelf());
    EXPECT_TRUE(room.grounds[1]->activeSelf());
    EXPECT_TRUE(room.noGrounds[0]->activeSelf());
    EXPECT_FALSE(room.noGrounds[1]->activeSelf());
    // The screen's material slot is the answer index plus one, so answer 1 (right) is in slot 2
    // and answer 0 (wrong) in slot 1.
    EXPECT_EQ(screen->GetMaterial(2)->color, manager->colorScreen[1]->color);
    EXPECT_EQ(screen->GetMaterial(1)->color, manager->colorScreen[0]->color);
    EXPECT_FALSE(room.open);
    Step(60);
    EXPECT_TRUE(room.open);  // the door opens half a second after the answer
    // Another 2.5 s lets the door finish moving. Open means resting at doorY, closed means
    // DoorRise above it.
    Step(150);
    EXPECT_NEAR(room.door->transform().localPosition().y, room.doorY, 1e-3f);

    // Resetting restores both halves and closes the door again.
    room.ResetState();
    EXPECT_TRUE(room.grounds[0]->activeSelf());
    EXPECT_FALSE(room.noGrounds[0]->activeSelf());
    EXPECT_FALSE(room.open);
    Step(150);
    EXPECT_NEAR(room.door->transform().localPosition().y, room.doorY + Room::DoorRise, 1e-3f);
}

TEST_F(PuzzleRoomsTest, WhichDoorCountsDownForThePlayerOnlyAndSwitchesTheDoors) {
    engine::GameObject& door = world().CreateGameObject("DoorMiddle");
    engine::GameObject& left = world().CreateGameObject("DoorLeft");
    // A scale other than one shows at the end that each door gets its own former scale back, not a
    // default.
    left.transform().SetLocalScale({2, 3, 1});
    WhichDoor& which = door.AddComponent<WhichDoor>();
    which.WrongDoor1 = &left.transform();
    which.CDTxt = &Label(door, "Countdown");
    engine::GameObject& bot = world().CreateGameObject("Bot");
    bot.SetTag("Bot");
    // The bot goes first, while no countdown is running, so a wrongly started one would show in
    // both the flag and the label.
    which.Enter(bot.transform());
    Step();
    EXPECT_FALSE(which.isCD);
    EXPECT_EQ(which.CDTxt->text, "");
    engine::GameObject& player = world().CreateGameObject("Player");
    player.SetTag("Player");
    which.Enter(player.transform());
    Step(36);  // 0.6 s
    EXPECT_EQ(which.CDTxt->text, "9s");
    Step(120);
    which.Enter(player.transform());  // a second entry does not restart it
    Step();
    // 157 frames, about 2.6 s, have passed since the player entered. A restart one frame ago would
    // have put cd back near its starting value, well above 7.5.
    EXPECT_LT(which.cd, 7.5f);
    Step(60 * 8);
    EXPECT_FALSE(which.isCD);
    // The countdown ends first and the doors vanish within the next two frames, so the two states
    // are checked separately.
    Step(2);
    EXPECT_EQ(left.transform().localScale(), Vector3::zero());
    EXPECT_EQ(door.transform().localScale(), Vector3::zero());
    // 130 frames are a little over 2 s, after which both doors must be back.
    Step(130);
    EXPECT_EQ(left.transform().localScale(), (Vector3{2, 3, 1}));
    EXPECT_EQ(door.transform().localScale(), Vector3::one());
}

TEST_F(PuzzleRoomsTest, BotsChooseAHalfOnAnswerAndMoveOnOnResult) {
    Bake();
    BotController& bot = Bot({0, 0, 1});
    bot.gameObject().GetComponent<Stats>()->gameFinished = 1;
    Step();
    bot.stats->playing = 3;
    Room& room = *rooms[0];
    bot.roomInfo = &room;
    bot.insideRoom = 0;
    // Both targets are taken relative to trueSide, so the cases hold whichever half is the right
    // one. 1 - trueSide turns 0 into 1 and 1 into 0.
    engine::Transform* right = &room.grounds[static_cast<size_t>(room.trueSide)]->transform().GetChild(0);
    engine::Transform* wrong = &room.grounds[static_cast<size_t>(1 - room.trueSide)]->transform().GetChild(0);

    struct Case {
        bool chooseWrong;
        int remember;
        engine::Transform* expected;
    };
    // A bot set to choose wrongly does so unless it remembers this room: with remember = 0 and the
    // current room 0 it takes the right half after all, while -1 matches no room.
    for (Case c : {Case{false, -1, right}, Case{true, -1, wrong}, Case{true, 0, right}}) {
        bot.chooseWrong = c.chooseWrong;
        bot.remember = c.remember;
        // Cleared for each case, so the true expected below must come from this call.
        bot.choosingAAnswer = false;
        bot.ChooseAnswer({});
        Step(static_cast<int>(3.1f / kFrame));  // the two pauses take at most 3 s
        EXPECT_TRUE(bot.choosingAAnswer);
        EXPECT_EQ(bot.currentRoom, 0);
        EXPECT_EQ(bot.target.get(), c.expected) << "wrong " << c.chooseWrong << " remember " << c.remember;
        Step(static_cast<int>(3.1f / kFrame));
        EXPECT_EQ(bot.navMeshAgent->speed, 0) << "stops a few seconds later";
        // Result ends the choice: the flag drops, the stopped agent gets 1.5 times the bot's speed
        // and the exit becomes its target.
        bus().PostEvent(EventID::Result);
        EXPECT_FALSE(bot.choosingAAnswer);
        EXPECT_FLOAT_EQ(bot.navMeshAgent->speed, bot.speed * 1.5f);
        EXPECT_EQ(bot.target.get(), room.exit.get());
    }

    // Falling through a half takes the bot out of the rooms, back towards the first one, remembering where.
    engine::Transform& entry = world().CreateGameObject("Entry").transform();
    manager->entry = &entry;
    // Room and memory start out different, so remember = 1 afterwards can only have come from
    // currentRoom.
    bot.currentRoom = 1;
    bot.remember = 0;
    engine::GameObject& hole = world().CreateGameObject("Hole");
    hole.SetTag("NoGround");
    bot.EnterVolume(hole.transform());
    EXPECT_FALSE(bot.navMeshAgent->enabled());
    EXPECT_EQ(bot.remember, 1);
    EXPECT_FALSE(bot.roomInfo);
    EXPECT_EQ(bot.insideRoom, -1);
    EXPECT_EQ(bot.target.get(), &entry);
    // Outside every room it does not choose.
    bot.navMeshAgent->SetEnabled(true);
    bot.ChooseAnswer({});
    // 200 frames are about 3.3 s, longer than the 3 s the pauses can take, so a late choice would
    // be noticed.
    Step(200);
    EXPECT_FALSE(bot.choosingAAnswer);
}

TEST(PuzzleUtilities, ShuffleKeepsTheElementsAndPushToTopKeepsTheLength) {
    engine::Random random(7);
    const std::vector<int> list = {1, 2, 3, 4, 5, 6};
    std::vector<int> shuffled = Utilities::Shuffle(list, random);
    // Shuffle works on a copy; the caller's list keeps its order.
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Sorting removes the random order, leaving a check that no element was lost or doubled.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, list);
    std::vector<int> top = {1, 2, 3};
    EXPECT_EQ(&Utilities::PushToTop(top, 9), &top);
    // The new element goes to the front and the last one, 3, drops out. The vector is changed in
    // place and returned by reference.
    EXPECT_EQ(top, (std::vector<int>{9, 1, 2}));
    // Keeping the length means an empty vector stays empty and the pushed element is discarded.
    std::vector<int> empty;
    EXPECT_TRUE(Utilities::PushToTop(empty, 1).empty());
}

}  // namespace

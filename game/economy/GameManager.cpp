#include "game/economy/GameManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Reflect.h"
#include "engine/core/Text.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "game/ads/AdService.h"
#include "game/economy/CurrencyManager.h"
#include "game/state/SavedKeys.h"
#include "game/ui/UIManager.h"

namespace {

// The clock's whole seconds, truncated towards zero. The play time comes from the saved store, so a
// damaged value (beyond the integer range, or not a number) is held at the range instead of being
// converted as it is.
int ClockSeconds(float seconds) {
    if (std::isnan(seconds)) return 0;
    double whole = std::trunc(static_cast<double>(seconds));
    return static_cast<int>(std::clamp(whole, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

void GameManager::Awake() {
    instance = this;
    timePlayed = SavedKeys::Get(world(), SavedKeys::TimePlayed);
    timePlayedSum_ = timePlayed;
    money = static_cast<double>(SavedKeys::Get(world(), SavedKeys::Money));
    moneyText = money;
    ShowMoney(money);
    // Closing the window sends no pause: the play time is saved on the way out too.
    engine::Input::Of(world()).onQuit.AddListener([this] { SavePlayTime(); }, this);
}

void GameManager::OnDestroy() { engine::Input::Of(world()).onQuit.RemoveListenersOf(this); }

void GameManager::Update() {
    if (started) {
        // Something else may have set the field (a script, the new-game reset): follow it.
        if (static_cast<float>(timePlayedSum_) != timePlayed) timePlayedSum_ = timePlayed;
        timePlayedSum_ += world().time().deltaTime;
        timePlayed = static_cast<float>(timePlayedSum_);
    }
    if (timePlayedTxt) timePlayedTxt->text = CurrencyManager::ConvertTime2(ClockSeconds(timePlayed));
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) SavePlayTime();
}

void GameManager::SavePlayTime() { SavedKeys::Set(world(), SavedKeys::TimePlayed, timePlayed); }

void GameManager::StartGame() {
    started = true;
    AdService& ads = AdService::Of(world());
    ads.ShowBox();
    ads.ShowBlackAd();
}

void GameManager::UpdateMoney(double income) {
    money += income;
    SavedKeys::Set(world(), SavedKeys::Money, static_cast<float>(money));
    if (!(income > 0) || !animCoinTemplate) {
        // Spending shows at once; so does a gain with no coin to fly.
        RefreshCounter();
        return;
    }
    UIManager* ui = UIManager::Of(world());
    engine::GameObject& coin = world().Instantiate(*animCoinTemplate, ui ? ui->SomeThingHolder.get() : nullptr);
    flights_.push_back({engine::Ref<engine::GameObject>(&coin), income});
    RefreshCounter();
    if (coin.transform().childCount() > 0)
        if (auto* label = coin.transform().GetChild(0).gameObject().GetComponent<engine::Text>())
            label->text = "+" + engine::text::Double(income);
    FlyCoin(coin);
}

// The coin rises, then flies to the counter; the counter counts when it lands. A coin destroyed in
// flight ends silently (its tweens go with it); its gain shows at the counter's next change.
void GameManager::FlyCoin(engine::GameObject& coin) {
    engine::Ref<GameManager> self(this);
    engine::Ref<engine::GameObject> flying(&coin);
    float top = coin.transform().position().y + CoinRiseHeight;
    engine::TweenSystem::Of(world())
        .MoveYTo(coin.transform(), top, CoinRiseTime)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, flying] {
            if (!self || !flying) return;
            engine::Vector3 counter =
                self->moneyTxt ? self->moneyTxt->transform().position() : flying->transform().position();
            engine::TweenSystem::Of(self->world())
                .MoveTo(flying->transform(), counter, CoinFlyTime)
                .SetEase(engine::Ease::InBack)
                .OnComplete([self, flying] {
                    if (self) self->Land(flying.get());
                    if (flying) flying->world().Destroy(flying.get());
                });
        });
}

void GameManager::Land(const engine::GameObject* coin) {
    std::erase_if(flights_, [coin](const Flight& f) { return f.coin.get() == coin; });
    RefreshCounter();
}

void GameManager::RefreshCounter() {
    // Coins gone before landing (destroyed with their parent) no longer hold their gain back.
    std::erase_if(flights_, [](const Flight& f) { return !f.coin; });
    double flying = 0;
    for (const Flight& f : flights_) flying += f.income;
    moneyText = money - flying;
    ShowMoney(moneyText);
}

void GameManager::ShowMoney(double amount) {
    if (moneyTxt) moneyTxt->text = CurrencyManager::Convert(amount);
}

FOAM_REFLECT(GameManager, player, moneyText, moneyTxt, wayOutOfHideNSeek, squidGameManager, timePlayed, timePlayedTxt,
             animCoinTemplate)
FOAM_METHODS(GameManager, StartGame, UpdateMoney, SavePlayTime)

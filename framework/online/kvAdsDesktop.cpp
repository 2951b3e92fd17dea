/*
 * Answers the ad SDK's calls from a clock that Update advances, and covers the running scene with
 * a card in place of a full-screen ad. Each Object holds three timed futures that compare their
 * due time with that clock whenever they are polled, so no step has to complete them. Show opens
 * the provider's single card; closing it tells the Object that opened it, which passes the close,
 * and a reward if one was earned, to its listener. Objects and provider point at each other, so an
 * Object removes itself on destruction and the provider must outlive it.
 */
#include "framework/online/kvAdsDesktop.h"

#include <algorithm>

#include "engine/platform/Director.h"
#include "engine/platform/EventDispatcher.h"
#include "engine/platform/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvLoc.h"
#include "framework/core/kvTextIds.h"
#include "framework/ui/kvLabel.h"

namespace {
const char* const kTag = "kvAdsDesktop";
// Above every screen and popup of the game.
constexpr int kCardZOrder = 100000;
constexpr int kCardTouchPriority = -100000;

struct TimedFuture {
    kvAdFuture::EStatus status = kvAdFuture::INVALID;
    int error = ADERROR_NONE;
    double readyAt = 0.0;

    // The stored status stays PENDING; completion is worked out at each read. Started at clock 2.0
    // with a delay of 1.0, the future is pending at 2.9 and complete at 3.0. The error is copied
    // even while pending, so it has a meaning only once the status is COMPLETE.
    kvAdFuture At(double clock) const {
        kvAdFuture future;
        future.status = status == kvAdFuture::PENDING && clock >= readyAt ? kvAdFuture::COMPLETE : status;
        future.error = error;
        return future;
    }
    // Replaces whatever result was there. With no delay the future is complete at once, which is
    // how refusals are reported: the caller finds the error at its next poll.
    void Start(double clock, double delay, int code) {
        status = delay > 0.0 ? kvAdFuture::PENDING : kvAdFuture::COMPLETE;
        readyAt = clock + delay;
        error = code;
    }
};
}  // namespace

class kvAdsDesktop::Object : public kvAdSdkObject {
public:
    Object(kvAdsDesktop* owner, kvAdType type) : _owner(owner), _type(type) {}
    ~Object() override { _owner->_Forget(this); }

    void Initialize() override {
        // Initialize is meant to be called once per object: a second call overwrites the first
        // result with an error, and LoadAd then refuses as well.
        if (_init.status != kvAdFuture::INVALID) {
            _init.Start(_owner->_clock, 0.0, ADERROR_ALREADY_INITIALIZED);
            return;
        }
        _init.Start(_owner->_clock, _owner->_options.initDelay, ADERROR_NONE);
    }
    void LoadAd() override {
        double clock = _owner->_clock;
        if (_init.At(clock).status != kvAdFuture::COMPLETE || _init.error != ADERROR_NONE) {
            _load.Start(clock, 0.0, ADERROR_UNINITIALIZED);
        } else if (_load.At(clock).status == kvAdFuture::PENDING) {
            // This overwrites the future of the load still under way, so the next poll sees the
            // error and not the pending load.
            _load.Start(clock, 0.0, ADERROR_LOAD_IN_PROGRESS);
        } else {
            _shown = false;
            _load.Start(clock, _owner->_options.loadDelay, _owner->_options.loadError);
        }
    }
    void Show() override {
        double clock = _owner->_clock;
        // A full-screen ad can be shown once per load: _shown blocks it until LoadAd clears the
        // mark. A banner does not set the mark, so one load serves any number of shows and hides.
        bool loaded = _load.At(clock).status == kvAdFuture::COMPLETE && _load.error == ADERROR_NONE && !_shown;
        if (!loaded) {
            _show.Start(clock, 0.0, ADERROR_INTERNAL_ERROR);
        } else if (_owner->_options.showError != ADERROR_NONE) {
            _show.Start(clock, 0.0, _owner->_options.showError);
        } else if (_type == ADTYPE_BANNER) {
            _show.Start(clock, 0.0, ADERROR_NONE);
        } else {
            _shown = true;
            _owner->_OpenCard(this);
            _show.Start(clock, 0.0, ADERROR_NONE);
        }
    }
    // No banner is drawn here. It exists only as the rectangle BoundingBox gives, which is
    // reported whether the banner is shown or hidden.
    void Hide() override {}
    kvAdFuture InitializeLastResult() override { return _init.At(_owner->_clock); }
    kvAdFuture LoadAdLastResult() override { return _load.At(_owner->_clock); }
    kvAdFuture ShowLastResult() override { return _show.At(_owner->_clock); }
    void SetListener(PresentationListener presentation, std::function<void()> reward) override {
        _presentation = std::move(presentation);
        _reward = std::move(reward);
    }
    engine::Rect BoundingBox() override {
        if (_type != ADTYPE_BANNER || InitializeLastResult().status != kvAdFuture::COMPLETE) return engine::Rect();
        // Screen coordinates from the top, as the SDK reports them: a 320 x 50 banner at the bottom.
        engine::Size win = engine::Director::Get().GetWinSize();
        // Keeps the banner's shape at full window width: a window 960 wide gets a banner 150 high.
        float height = win.width * 50.0f / 320.0f;
        return engine::Rect(0, win.height - height, win.width, height);
    }

    void Closed(bool watched) {
        // The reward comes before the close, so kvAdSdk has counted it by the time it sees the ad
        // closed. With neverReportClose the reward is still reported, and the ad ends by its own
        // timeout.
        if (watched && _type == ADTYPE_REWARDED && _reward) _reward();
        if (!_owner->_options.neverReportClose && _presentation) _presentation(0);
    }

private:
    kvAdsDesktop* _owner;
    kvAdType _type;
    TimedFuture _init, _load, _show;
    bool _shown = false;
    PresentationListener _presentation;
    std::function<void()> _reward;
};

kvAdsDesktop::kvAdsDesktop(kvAdsDesktopOptions options) : _options(options) {}

kvAdsDesktop::~kvAdsDesktop() {
    // Cleared first so that _CloseCard only takes the card down and calls no Object, since they
    // must all be gone by now.
    _cardOwner = nullptr;
    _CloseCard(false);
}

int kvAdsDesktop::Initialize(const std::string& appId) {
    (void)appId;
    return _options.sdkFails ? ADERROR_INTERNAL_ERROR : ADERROR_NONE;
}

std::unique_ptr<kvAdSdkObject> kvAdsDesktop::Create(kvAdType type, const std::string& adUnitId) {
    (void)adUnitId;
    auto object = std::make_unique<Object>(this, type);
    // The caller owns the object. The list holds a plain pointer, which the destructor of Object
    // takes out again through _Forget.
    _objects.push_back(object.get());
    return object;
}

void kvAdsDesktop::_Forget(Object* object) {
    _objects.erase(std::remove(_objects.begin(), _objects.end(), object), _objects.end());
    // A card whose ad is destroyed stays up until it is closed, but then there is nobody left to
    // tell.
    if (_cardOwner == object) _cardOwner = nullptr;
}

void kvAdsDesktop::Update(float dt) {
    // Advanced with or without a card, since every future is measured against it.
    _clock += double(dt);
    if (_card == nullptr) return;
    _cardTime += dt;
    // Running out its time is the only way a card counts as watched, and so the only way to a
    // reward.
    if (_cardTime >= _options.cardSeconds) _CloseCard(true);
}

namespace {

// The card speaks the player's language once the text table is read; before that (or in a test
// without one), English.
std::string CardText(const char* id, const char* english) {
    if (kvLoc::Get == nullptr || !kvLoc::Get->IsLoaded() || id == nullptr || *id == '\0') return english;
    return kvLoc::Get->GetText(id);
}

// In the localization's font, which has every language's letters; the Latin font without one.
engine::Label* CardLabel(const std::string& text) {
    if (kvLoc::Get != nullptr && kvLoc::Get->IsLoaded()) {
        // If this label cannot be made the bitmap font is tried, and _OpenCard still tests the
        // result for null.
        if (kvLabel* label = kvLabel::create(text, engine::ETextHAlignment::CENTER)) return label;
    }
    return engine::Label::CreateWithBMFont("fonts/eu.fnt", text, engine::ETextHAlignment::CENTER);
}

}  // namespace

void kvAdsDesktop::_OpenCard(Object* owner) {
    // Only one card is up at a time. The earlier one closes unwatched, so its ad gets a close but
    // no reward. This has to come before _cardOwner is set, or the new owner would be told of the
    // old card's closing.
    _CloseCard(false);
    _cardOwner = owner;
    _cardTime = 0.0f;
    engine::Size win = engine::Director::Get().GetWinSize();
    engine::Node* card = engine::LayerColor::Create(engine::Color4B(18, 26, 48, 255));
    card->SetName(CARD_NAME);
    // The panel spans 0.1 to 0.9 of the window's width and 0.4 to 0.75 of its height, so the title
    // at 0.575 sits in its middle.
    engine::LayerColor* panel = engine::LayerColor::Create(engine::Color4B(240, 196, 64, 255), win.width * 0.8f,
                                                           win.height * 0.35f);
    panel->SetPosition(win.width * 0.1f, win.height * 0.4f);
    card->AddChild(panel);
    // CardText returns a string of its own, so the id pointer only has to last for this statement.
    const std::string title = CardText(kvGame::Get ? kvGame::Get->GetGameNameLocId().c_str() : "", "Spanwise") + "\n" +
                              CardText(kvTextIds::HOUSE_AD_TAGLINE, "More bridges, more islands");
    if (engine::Label* label = CardLabel(title)) {
        label->SetPosition(win.width * 0.5f, win.height * 0.575f);
        // The text grows with the window: scale 1.0 at a width of 900, and no less than 0.3, which
        // is reached at 270.
        label->SetScale(std::max(0.3f, win.width / 900.0f));
        label->SetColor(engine::Color3B(18, 26, 48));  // dark on the yellow panel
        card->AddChild(label);
    }
    if (engine::Label* tag = CardLabel(CardText(kvTextIds::HOUSE_AD_TAG, "Ad"))) {
        tag->SetPosition(win.width * 0.06f, win.height * 0.96f);
        tag->SetScale(std::max(0.25f, win.width / 1400.0f));
        card->AddChild(tag);
    }
    if (engine::Label* hint = CardLabel(CardText(kvTextIds::HOUSE_AD_CONTINUE, "Tap to continue"))) {
        hint->SetPosition(win.width * 0.5f, win.height * 0.25f);
        hint->SetScale(std::max(0.25f, win.width / 1400.0f));
        card->AddChild(hint);
    }
    // The card is held here as well as by the scene. Without a running scene nothing is drawn, but
    // its time still runs out and the ad still closes.
    _card.Reset(card);
    if (engine::Scene* scene = engine::Director::Get().GetRunningScene()) scene->AddChild(card, kCardZOrder);
    // The card takes every touch while it is up: the game below must not react.
    auto* listener = engine::EventListenerTouchOneByOne::Create();
    listener->SetSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // A tap closes the card as unwatched, so a rewarded video ends without its reward. The
    // callback captures this, so _CloseCard has to remove the listener while the provider still
    // exists.
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { CloseCard(); };
    _cardListener.Reset(listener);
    engine::Director::Get().GetEventDispatcher().AddEventListenerWithFixedPriority(listener, kCardTouchPriority);
    KV_LOG(kTag, "house card shown");
}

void kvAdsDesktop::CloseCard() { _CloseCard(false); }

void kvAdsDesktop::_CloseCard(bool watched) {
    if (_card == nullptr) return;
    // Moved out first, so the provider has no card while the rest runs and a nested call returns
    // at the test above.
    engine::RefPtr<engine::Node> card = std::move(_card);
    if (_cardListener) {
        engine::Director::Get().GetEventDispatcher().RemoveEventListener(_cardListener.Get());
        _cardListener.Reset();
    }
    card->RemoveFromParent();
    card.Reset();
    KV_LOG(kTag, "house card closed");
    // The owner is told last, when card, listener and owner are all cleared, so a callback that
    // opens another card does not have it undone here.
    Object* owner = _cardOwner;
    _cardOwner = nullptr;
    if (owner) owner->Closed(watched);
}

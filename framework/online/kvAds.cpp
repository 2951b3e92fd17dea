/*
 * Runs interstitial, rewarded and banner ads as three polled state machines over one ad provider.
 * Load, Show and Hide only set flags, which a machine uses up when it reaches the matching state.
 * kvAdBase holds the states and transitions, kvAdSdk supplies the steps over an SDK object, and
 * kvAds owns them all and carries the callback through which events reach the game. In each frame
 * the provider is updated before the ads, so the futures they poll are current. The ads keep a
 * plain pointer to the provider, so they are created after it and destroyed before it.
 */
#include "framework/online/kvAds.h"

#include "engine/base/Log.h"
#include "framework/core/kvSingleton.h"
#include "framework/online/kvAdsDesktop.h"
#include "framework/online/kvAnalytics.h"

namespace {
const char* const kTag = "kvAds";
// Every state at most once per frame: a step that fails at once cannot spin the frame.
constexpr int kMaxRunsPerFrame = 10;
}  // namespace

const char* kvAdTypeName(int type) {
    switch (type) {
        case ADTYPE_INTERSTITIAL: return "interstitial";
        case ADTYPE_REWARDED: return "rewarded";
        case ADTYPE_BANNER: return "banner";
        default: return "??";
    }
}

const char* kvAdStateName(int state) {
    // Indexed by the values of kvAdState, so the order must match that enum: 8 gives SHOWING_AD. A
    // new state needs its name here and a higher bound in the test below.
    static const char* const names[] = {"DISABLED",  "FAILURE",   "TO_INITIALIZE", "INITIALIZING", "INITIALIZED",
                                        "LOADING_AD", "LOADED_AD", "LAUNCHED_AD",   "SHOWING_AD",   "SHOWED_AD"};
    return state >= 0 && state < 10 ? names[state] : "??";
}

const char* kvAdsEventName(int event) {
    switch (event) {
        case ADSEVENT_CLOSED: return "closed_ad";
        case ADSEVENT_REWARD: return "reward";
        case ADSEVENT_SHOWN: return "shown_ad";
        case ADSEVENT_SHOW_FAILED: return "show_failed";
        default: return "??";
    }
}

// ---- kvAdBase ----

kvAdBase::kvAdBase(kvAdType type_, const std::string& adUnitId_, bool sdkFailed)
    : type(type_), adUnitId(adUnitId_), state(adUnitId_.empty() || sdkFailed ? ADSTATE_DISABLED : ADSTATE_TO_INITIALIZE) {}

// False only for a disabled ad; true means the request was noted, not that an ad will come. The
// flag waits until ADSTATE_INITIALIZED uses it up. A load that fails has spent its request, so
// after the retry the ad rests there until Load is called again.
bool kvAdBase::Load() {
    if (state == ADSTATE_DISABLED) return false;
    loadRequested = true;
    return true;
}

void kvAdBase::Show() {
    // A request made before the ad is loaded is kept and served later. One made while the ad is on
    // screen is dropped, or a full-screen ad would launch its successor by itself as soon as that
    // was loaded.
    if (state != ADSTATE_SHOWING_AD) showRequested = true;
    hideRequested = false;
}

void kvAdBase::Hide() {
    if (type != ADTYPE_BANNER) {
        KV_LOG(kTag, "invalid type");
        return;
    }
    // Only a banner on the screen has to be taken down. In any other state, dropping the waiting
    // show request is enough.
    if (state == ADSTATE_SHOWING_AD) hideRequested = true;
    showRequested = false;
}

void kvAdBase::_Event(kvAdsEvent event) {
    if (kvAds::Get && kvAds::Get->_eventCallback) kvAds::Get->_eventCallback(type, event);
}

void kvAdBase::_SetState(kvAdState next) {
    state = next;
    stateTime = 0.0f;
}

void kvAdBase::Update(float dt) {
    if (state == ADSTATE_DISABLED) return;
    // The frame's time is counted once: later runs only follow transitions.
    float step = dt;
    // Follows transitions until a run leaves the state unchanged. With a load request waiting, one
    // frame can go from INITIALIZING through INITIALIZED to LOADING_AD and rest there while the
    // load is pending.
    for (int run = 0; run < kMaxRunsPerFrame; ++run) {
        kvAdState before = state;
        _UpdateStateMachine(step);
        step = 0.0f;
        if (state == before) break;
    }
}

// Must be called before _SetState, because it reports the state in which the result came in: a
// failed load is filed under LOADING_AD.
void kvAdBase::_Report(const std::string& result) {
    if (kvAnalytics::Get) {
        kvAnalytics::Get->AddEvent("ads", "ad_type", kvAdTypeName(type), "ad_state", kvAdStateName(state), "result",
                                   result, "", 0.0);
    }
}

void kvAdBase::_UpdateStateMachine(float dt) {
    stateTime += dt;
    switch (state) {
        case ADSTATE_DISABLED:
            break;
        case ADSTATE_FAILURE:
            // stateTime was zeroed on entering the state, so this measures the time since the
            // failure. An interstitial then starts over with a new SDK object, while the other
            // kinds poll the object they kept.
            if (stateTime > FAILURE_RETRY_SECONDS) _SetState(_GetNextAdState());
            break;
        case ADSTATE_TO_INITIALIZE:
            _Initialize();
            _SetState(ADSTATE_INITIALIZING);
            break;
        case ADSTATE_INITIALIZING:
            if (_InitializationComplete(initResult)) {
                _Report(initResult);
                _SetState(initResult == "Success" ? ADSTATE_INITIALIZED : ADSTATE_FAILURE);
            }
            break;
        case ADSTATE_INITIALIZED:
            if (loadRequested) {
                loadRequested = false;
                _Load();
                _SetState(ADSTATE_LOADING_AD);
            }
            break;
        case ADSTATE_LOADING_AD:
            if (_AdLoaded(loadResult)) {
                _Report(loadResult);
                _SetState(loadResult == "Success" ? ADSTATE_LOADED_AD : ADSTATE_FAILURE);
            }
            break;
        case ADSTATE_LOADED_AD:
            if (showRequested) {
                showRequested = false;
                // A banner counts as showing at once and sends no SHOWN event. A full-screen ad
                // waits in LAUNCHED_AD for its show future. If _Show returns false the ad stays
                // loaded, but the request is spent.
                if (_Show()) _SetState(type == ADTYPE_BANNER ? ADSTATE_SHOWING_AD : ADSTATE_LAUNCHED_AD);
            }
            break;
        case ADSTATE_LAUNCHED_AD:
            if (_AdShowed(showResult)) {
                _Report(showResult);
                if (showResult == "Success") {
                    // The state changes before the event goes out, so a callback that asks for
                    // GetState sees the new one.
                    _SetState(ADSTATE_SHOWING_AD);
                    _Event(ADSEVENT_SHOWN);
                } else {
                    _SetState(ADSTATE_FAILURE);
                    _Event(ADSEVENT_SHOW_FAILED);
                }
            }
            break;
        case ADSTATE_SHOWING_AD:
            if (type == ADTYPE_BANNER) {
                if (hideRequested) {
                    hideRequested = false;
                    _Hide();
                    _SetState(ADSTATE_LOADED_AD);
                }
            } else if (_AdClosed()) {
                // The close is tested before the timeout, so one reported in the very frame the
                // time runs out still counts as a close.
                _SetState(ADSTATE_SHOWED_AD);
            } else if (stateTime > SHOWING_TIMEOUT_SECONDS) {
                // Never told of its closing: given up, and whoever waits on it is told.
                _SetState(ADSTATE_FAILURE);
                _Event(ADSEVENT_SHOW_FAILED);
            }
            break;
        case ADSTATE_SHOWED_AD:
            // Views are counted here, after the close, so an ad that failed or timed out is not
            // counted. Banners do not reach this state: hiding one leads back to LOADED_AD.
            if (kvAnalytics::Get) kvAnalytics::Get->AddAdViewEvent(kvAdTypeName(type));
            // The callback may call Load or Show for the next ad: both only set flags, which the
            // next cycle picks up.
            _Event(ADSEVENT_CLOSED);
            _SetState(_GetNextAdState());
            break;
    }
}

// ---- kvAdSdk ----

kvAdSdk::kvAdSdk(kvAdProvider* provider, kvAdType type_, const std::string& adUnitId_, bool sdkFailed)
    : kvAdBase(type_, adUnitId_, sdkFailed || provider == nullptr), _provider(provider) {
    // Rewarded videos and banners keep one SDK object for the run.
    if (state != ADSTATE_DISABLED && type != ADTYPE_INTERSTITIAL) {
        // The disabled state covers a null provider, a failed SDK and an empty ad-unit id, so
        // _provider can be used here without a test.
        _Create();
        _object->Initialize();
    }
}

kvAdSdk::~kvAdSdk() {
    // The callbacks set in _Load capture this, so they are taken back before the ad's members are
    // destroyed.
    if (_object) _object->SetListener(nullptr, nullptr);
}

void kvAdSdk::_Create() {
    _object = _provider->Create(type, adUnitId);
}

kvAdState kvAdSdk::_GetNextAdState() {
    // Every interstitial is shown from a freshly created object.
    return type == ADTYPE_INTERSTITIAL ? ADSTATE_TO_INITIALIZE : ADSTATE_INITIALIZING;
}

void kvAdSdk::_Initialize() {
    // The other kinds were initialised in the constructor, so for them TO_INITIALIZE only passes
    // on to the polling.
    if (type != ADTYPE_INTERSTITIAL) return;
    if (_object) _object->SetListener(nullptr, nullptr);
    // Released before _Create, so the old and the new interstitial object do not exist side by
    // side.
    _object.reset();
    _Create();
    if (_object) _object->Initialize();
}

void kvAdSdk::_Load() {
    if (!_object) return;
    // The callbacks only record what happened; the events go out later from Update, not from
    // inside an SDK call. Rewards are counted rather than flagged, so two before the next frame
    // are both delivered.
    _object->SetListener([this](int presentation) { if (presentation == 0) adClosed = true; },
                         [this]() { ++_rewards; });
    _object->LoadAd();
}

bool kvAdSdk::_Show() {
    if (!_object) return false;
    // Cleared before the SDK is called, so the last ad's close is not taken for this one's and a
    // close reported during Show is not wiped out.
    adClosed = false;
    _object->Show();
    return true;
}

bool kvAdSdk::_Hide() {
    if (type != ADTYPE_BANNER || !_object) return false;
    _object->Hide();
    return true;
}

// True means finished, not successful. An INVALID future, which callers also pass when there is no
// object, counts as finished, so the machine goes to FAILURE instead of waiting forever. The state
// machine compares the text with "Success", so that word must stay the same in both places.
bool kvAdSdk::_CheckFutureCompleted(const kvAdFuture& future, std::string& result) {
    static const char* const errors[] = {"Uninitialized", "AlreadyInitialized", "LoadInProgress", "InternalError",
                                         "InvalidRequest", "NetworkError",       "NoFill",         "NoWindowToken"};
    switch (future.status) {
        case kvAdFuture::INVALID:
            result = "FutureInvalid";
            return true;
        case kvAdFuture::PENDING:
            return false;
        case kvAdFuture::COMPLETE:
            break;
    }
    if (future.error == 0) {
        result = "Success";
    } else if (future.error >= 1 && future.error <= 8) {
        // Success has no entry in the table, so it is shifted by one: code 7 reads errors[6],
        // "NoFill".
        result = errors[future.error - 1];
    } else {
        result = "Other";
    }
    return true;
}

bool kvAdSdk::_InitializationComplete(std::string& result) {
    return _CheckFutureCompleted(_object ? _object->InitializeLastResult() : kvAdFuture(), result);
}

bool kvAdSdk::_AdLoaded(std::string& result) {
    return _CheckFutureCompleted(_object ? _object->LoadAdLastResult() : kvAdFuture(), result);
}

bool kvAdSdk::_AdShowed(std::string& result) {
    return _CheckFutureCompleted(_object ? _object->ShowLastResult() : kvAdFuture(), result);
}

void kvAdSdk::Update(float dt) {
    kvAdBase::Update(dt);
    if (_object && type == ADTYPE_BANNER) {
        engine::Rect box = _object->BoundingBox();
        // An empty box means the position is not known, so the last known rectangle is kept.
        if (box.size.width != 0 && box.size.height != 0) _bannerRect = box;
    }
    // Rewards are held back while the ad is on screen. They go out after the state machine has
    // run, so the game hears CLOSED, or SHOW_FAILED after a timeout, before REWARD.
    if (state != ADSTATE_SHOWING_AD) {
        for (; _rewards > 0; --_rewards) _Event(ADSEVENT_REWARD);
    }
}

// ---- kvAds ----

std::string kvAds::AdMobId;
std::string kvAds::InterstitialId;
std::string kvAds::RewardedId;
std::string kvAds::BannerId;
// Read only by Install, as are the ids above, so all of them must be set before it runs.
kvAds::ProviderFactory kvAds::Factory;
kvAds* kvAds::Get = nullptr;

kvAds::kvAds() { kvRegisterSingleton(Get, this, kTag); }

kvAds::~kvAds() {
    Uninstall();
    kvUnregisterSingleton(Get, this);
}

void kvAds::Install() {
    _provider = Factory ? Factory() : std::make_unique<kvAdsDesktop>(kvAdsDesktopOptions());
    // A provider that is missing or did not start still leaves three ad objects, all disabled, so
    // Ad gives callers something to use and Load answers false.
    bool failed = !_provider || _provider->Initialize(AdMobId) != 0;
    kvAdProvider* provider = _provider.get();
    _rewarded = std::make_unique<kvAdSdk>(provider, ADTYPE_REWARDED, RewardedId, failed);
    _interstitial = std::make_unique<kvAdSdk>(provider, ADTYPE_INTERSTITIAL, InterstitialId, failed);
    _banner = std::make_unique<kvAdSdk>(provider, ADTYPE_BANNER, BannerId, failed);
}

void kvAds::Uninstall() {
    // The ads go first: destroying a desktop ad object calls back into its provider.
    _rewarded.reset();
    _interstitial.reset();
    _banner.reset();
    _provider.reset();
}

void kvAds::Update(float dt) {
    if (_provider) _provider->Update(dt);
    for (kvAdBase* ad : {_rewarded.get(), _interstitial.get(), _banner.get()}) {
        if (ad) ad->Update(dt);
    }
}

kvAdBase* kvAds::Ad(int type) {
    switch (type) {
        case ADTYPE_INTERSTITIAL: return _interstitial.get();
        case ADTYPE_BANNER: return _banner.get();
        case ADTYPE_REWARDED: return _rewarded.get();
        default:
            KV_LOG(kTag, "should not happen");
            return _rewarded.get();
    }
}

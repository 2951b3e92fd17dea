#pragma once
// Text ids the framework itself asks the localization for (popup buttons, the quit question, the
// cloud-save dialog). The game's text table must define each of them in every language it offers.

struct kvTextId {
    const char* id;
    // The printf placeholders the text must hold, in order ("" for a plain text); the code fills
    // them, so every language has to agree with it.
    const char* placeholders;
};

namespace kvTextIds {

constexpr const char* YES = "yes";
constexpr const char* NO = "no";
constexpr const char* OK = "ok";
constexpr const char* BACK = "back";
constexpr const char* QUIT_MESSAGE = "quitmessage";

// Cloud save: the provider's dialog text, its buttons and its messages.
constexpr const char* CLOUD_GPG = "cs_gpg";
constexpr const char* CLOUD_PLAYTIME_HOURS = "cloudsave_playtime_hours";
constexpr const char* CLOUD_NO_CONNECTION = "no_connection";
constexpr const char* CLOUD_NOT_SUPPORTED = "csnotsupported";
constexpr const char* CLOUD_SAVE_ERROR = "cstoclouderror";
constexpr const char* CLOUD_DAMAGED = "csdamaged";
constexpr const char* CLOUD_CONNECT = "csconnect";
constexpr const char* CLOUD_DISCONNECT = "csdisconnect";
constexpr const char* CLOUD_SAVE_BUTTON = "csbuttontocloud";
constexpr const char* CLOUD_LOAD_BUTTON = "csbuttonfromcloud";
constexpr const char* ACHIEVEMENTS = "achievements";
constexpr const char* LEADERBOARDS = "leaderboards";
constexpr const char* PLEASE_WAIT = "PleaseWait";
constexpr const char* CLOUD_LOADING = "loading";

// The desktop's house ad card.
constexpr const char* HOUSE_AD_TAG = "housead_tag";
constexpr const char* HOUSE_AD_TAGLINE = "housead_tagline";
constexpr const char* HOUSE_AD_CONTINUE = "housead_continue";

inline constexpr kvTextId ALL[] = {
    {YES, ""},
    {NO, ""},
    {OK, ""},
    {BACK, ""},
    {QUIT_MESSAGE, ""},
    {CLOUD_GPG, ""},
    {CLOUD_DAMAGED, ""},
    {CLOUD_PLAYTIME_HOURS, "%d"},
    {CLOUD_NO_CONNECTION, ""},
    {CLOUD_NOT_SUPPORTED, ""},
    {CLOUD_SAVE_ERROR, ""},
    {CLOUD_CONNECT, ""},
    {CLOUD_DISCONNECT, ""},
    {CLOUD_SAVE_BUTTON, ""},
    {CLOUD_LOAD_BUTTON, ""},
    {ACHIEVEMENTS, ""},
    {LEADERBOARDS, ""},
    {PLEASE_WAIT, ""},
    {CLOUD_LOADING, ""},
    {HOUSE_AD_TAG, ""},
    {HOUSE_AD_TAGLINE, ""},
    {HOUSE_AD_CONTINUE, ""},
};

}  // namespace kvTextIds

/*
 * Turns console commands into calls on the framework's managers, each handler returning the text
 * that answers the command. Handlers check their arguments and the manager first and reply with a
 * usage line or a reason instead of acting. Most replies tell that a request was made, not how it
 * ended, since the work may finish later.
 */
#include "framework/online/kvDeveloperCommands.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "framework/core/kvConsole.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGenerics.h"
#include "framework/online/kvAds.h"
#include "framework/online/kvGPG.h"
#include "framework/online/kvGPGDesktop.h"
#include "framework/online/kvNotifications.h"
#include "framework/online/kvShare.h"

namespace {

using Args = std::vector<std::string>;

std::string Join(const Args& args, size_t from) {
    std::string out;
    for (size_t i = from; i < args.size(); ++i) out += (i > from ? " " : "") + args[i];
    return out;
}

// A whole number from 1 to `most`; 0 when the text is not one.
int Count(const std::string& text, long most = 1000) {
    // The whole text must be a number: "12x" and an empty text give 0. A number too large for long
    // is clamped by strtol and then fails the upper limit, so it gives 0 too.
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    return (end != text.c_str() && *end == '\0' && value >= 1 && value <= most) ? int(value) : 0;
}

std::string Host(const Args&) {
    return "cachedir " + kvGame::_cache_dir + "\nversion_name " + kvGame::_version_name + "\ninstant " +
           (kvGame::_googleplay_instant ? "1" : "0");
}

std::string Share(const Args& args, bool withImage) {
    if (kvShare::Get == nullptr) return "no share manager";
    // The picture is taken from the running scene; a null scene means text only.
    engine::Node* scene = withImage ? engine::Director::Get().GetRunningScene() : nullptr;
    kvShare::Get->Share(Join(args, 0), scene);
    return withImage ? "sharing with a picture of the screen" : "sharing";
}

std::string Notify(const Args& args) {
    // A missing, malformed or out-of-range time becomes 0 and leads to the usage line. The limit
    // is raised from 1000 to 366 days, 31,622,400 s. A nonzero result also proves that args[0] and
    // args[1] exist.
    int seconds = args.size() >= 2 ? Count(args[1], 366L * 24 * 3600) : 0;
    if (seconds == 0 || kvNotifications::Get == nullptr) return "usage: notify ID SECONDS TEXT";
    kvNotifications::Get->SetNotification(args[0], seconds, Join(args, 2));
    return "notification " + args[0] + " in " + args[1] + " s";
}

std::string Unnotify(const Args& args) {
    if (args.empty() || kvNotifications::Get == nullptr) return "usage: unnotify ID";
    kvNotifications::Get->CancelNotification(args[0]);
    return "notification " + args[0] + " cancelled";
}

std::string AskNotify(const Args&) {
    if (kvNotifications::Get == nullptr) return "no notification manager";
    // The player's answer is ignored: the reply below says only that the question was put.
    kvNotifications::Get->AskPermissions([](const std::string&) {});
    return "notification permission asked";
}

// Shows the interstitial now if one is loaded, whatever the pacing says.
std::string ForceAd(const Args&) {
    kvAdBase* ad = kvAds::Get != nullptr ? kvAds::Get->Ad(ADTYPE_INTERSTITIAL) : nullptr;
    if (ad == nullptr) return "no ads";
    if (ad->GetState() != ADSTATE_LOADED_AD) return std::string("no interstitial ready: ") + kvAdStateName(ad->GetState());
    ad->Show();
    return "showing the interstitial";
}

std::string CloudFail(const Args& args) {
    // Forced failures exist only in kvGPGDesktop, and kvGPG::Factory may supply another provider,
    // so the type is tested. A null from any step ends in the same reply.
    kvGPGDesktop* cloud =
        kvGPG::Get != nullptr ? dynamic_cast<kvGPGDesktop*>(kvGPG::Get->GetServices()) : nullptr;
    if (cloud == nullptr) return "the cloud provider here takes no forced failure";
    std::string what = args.empty() ? "read" : args[0];
    // No count means 1, but a bad count gives 0 and the usage line. The kind comes first:
    // "cloudfail commit 3" fails three commits, while "cloudfail 3" takes "3" as the kind and is
    // refused.
    int count = args.size() >= 2 ? Count(args[1]) : 1;
    if (count == 0 || (what != "read" && what != "commit")) return "usage: cloudfail [read|commit] [N]";
    if (what == "read") {
        cloud->FailNextReads(count);
    } else {
        cloud->FailNextCommits(count);
    }
    return "the next " + std::to_string(count) + " cloud " + what + (count > 1 ? "s" : "") + " fail";
}

}  // namespace

void kvAddDeveloperCommands(kvConsole& console) {
    console.AddCommand("host", "host: what the host said at start (cache folder, version, instant)", Host);
    // Both returns are wrapped in std::string because a lambda without a declared return type
    // needs the same type from each return.
    console.AddCommand("quit", "quit: ends the game as its back button does on the main menu", [](const Args&) {
        if (kvGame::Get == nullptr) return std::string("no game");
        kvGame::Get->Quit();
        return std::string("quitting");
    });
    // Only the first word is used as the link; further words are ignored.
    console.AddCommand("open", "open URL: opens a link through the host", [](const Args& a) {
        if (a.empty()) return std::string("usage: open URL");
        return std::string(kvGenerics::OpenURL(a[0]) ? "opening " : "not opened: ") + a[0];
    });
    // The two share commands differ only in the flag these lambdas pass, as a handler receives
    // nothing but its arguments.
    console.AddCommand("share", "share TEXT: shares the text", [](const Args& a) { return Share(a, false); });
    console.AddCommand("shareimage", "shareimage TEXT: shares the text with a picture of the screen",
                       [](const Args& a) { return Share(a, true); });
    console.AddCommand("notify", "notify ID SECONDS TEXT: schedules a local notification", Notify);
    console.AddCommand("unnotify", "unnotify ID: cancels a local notification", Unnotify);
    console.AddCommand("notifyask", "notifyask: asks the player to allow notifications", AskNotify);
    console.AddCommand("ad", "ad: shows the loaded interstitial now, whatever the pacing", ForceAd);
    console.AddCommand("cloudfail", "cloudfail [read|commit] [N]: the next N cloud reads or commits fail", CloudFail);
}

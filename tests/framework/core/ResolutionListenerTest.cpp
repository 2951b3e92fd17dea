/*
 * Checks the order in which a resolution change reaches its listeners and that a listener stays in
 * the registry exactly as long as it lives. A Listener appends its name to the shared g_told when
 * notified, then runs an optional callback, so a test can compare the recorded order with the
 * expected one. g_told outlives a single test, so a test that reads it clears it first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/kvResolutionChangeListener.h"
#include "framework/ui/kvUI.h"

namespace {

std::vector<std::string> g_told;

class Listener : public kvResolutionChangeListener {
public:
    Listener(std::string name, int priority) : _name(std::move(name)), _priority(priority) {}
    void OnResolutionChange() override {
        g_told.push_back(_name);
        if (onChange) {
            onChange();
        }
    }
    int GetRCLPriority() override { return _priority; }
    std::function<void()> onChange;

private:
    std::string _name;
    int _priority;
};

}  // namespace

TEST(ResolutionListenerTest, HigherPriorityFirstThenConstructionOrder) {
    g_told.clear();
    kvUI ui;
    Listener mode1("mode1", 0);
    Listener popup1("popup1", 1);
    Listener mode2("mode2", 0);
    Listener popup2("popup2", 1);  // constructed last: nothing after it re-sorts the list
    ui.OnResolutionChanged();
    const std::vector<std::string> expected = {"popup1", "popup2", "mode1", "mode2"};
    EXPECT_EQ(g_told, expected);
}

TEST(ResolutionListenerTest, ListenersLeaveTheRegistryWithTheirLife) {
    size_t before = kvUI::_reso_chang_listeners.size();
    {
        Listener a("a", 0);
        EXPECT_EQ(kvUI::_reso_chang_listeners.size(), before + 1);
    }
    EXPECT_EQ(kvUI::_reso_chang_listeners.size(), before);
}

TEST(ResolutionListenerTest, AListenerDestroyedDuringTheBroadcastIsSkipped) {
    g_told.clear();
    auto victim = std::make_unique<Listener>("victim", 0);
    Listener popup("popup", 1);
    // The higher priority gets popup called first, so victim dies in the middle of the broadcast,
    // before its own turn.
    popup.onChange = [&] { victim.reset(); };
    kvUI::_BroadcastResolutionChange();
    const std::vector<std::string> expected = {"popup"};
    EXPECT_EQ(g_told, expected);
}

#pragma once
// Feedback kind sent with every UI message; the game maps each to a click sound.
#include <cstdint>

enum kvUIType : int32_t {
    KVUI_BUTTON = 0,        // ordinary buttons
    KVUI_BACK = 1,          // back buttons
    KVUI_POPUP_ANSWER = 2,  // yes / no / ok answers of popups
    KVUI_POPUP_OPENED = 3,  // notice, without message, that a popup opened
};

#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

#ifdef VARNOK_HAVE_SDL2
#include <SDL.h>
#endif

namespace varnok::platform {

namespace {

std::atomic<bool> g_textOnly{false};

MessageBoxAnswer Unanswered(MessageBoxButtons buttons) {
    return buttons == MessageBoxButtons::kYesNo ? MessageBoxAnswer::kNo : MessageBoxAnswer::kOk;
}

MessageBoxAnswer StandardPolicy(const char* title, const char* text, MessageBoxButtons buttons) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    if (g_textOnly.load()) return Unanswered(buttons);
#ifdef VARNOK_HAVE_SDL2
    // SDL shows a box only with a display; without one the text above stands.
    const SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"}};
    const SDL_MessageBoxButtonData yesNo[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                              {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
    const SDL_MessageBoxButtonData okCancel[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
                                                 {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"}};
    const bool asks = buttons != MessageBoxButtons::kOk;
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.title = title ? title : "";
    data.message = text ? text : "";
    data.numbuttons = asks ? 2 : 1;
    data.buttons = !asks ? ok : buttons == MessageBoxButtons::kYesNo ? yesNo : okCancel;
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) == 0 && chosen >= 0) {
        if (!asks) return MessageBoxAnswer::kOk;
        if (buttons == MessageBoxButtons::kOkCancel)
            return chosen == 1 ? MessageBoxAnswer::kOk : MessageBoxAnswer::kCancel;
        return chosen == 1 ? MessageBoxAnswer::kYes : MessageBoxAnswer::kNo;
    }
#endif
    return Unanswered(buttons);
}

std::atomic<MessageBoxPolicy> g_policy{StandardPolicy};

}  // namespace

MessageBoxPolicy SetMessageBoxPolicy(MessageBoxPolicy policy) {
    return g_policy.exchange(policy ? policy : StandardPolicy);
}

void SetMessageBoxesTextOnly(bool textOnly) {
    g_textOnly.store(textOnly);
}

MessageBoxAnswer ShowMessageBox(const char* title, const char* text, MessageBoxButtons buttons) {
    return g_policy.load()(title, text, buttons);
}

}  // namespace varnok::platform

/*
 * Windows form a chain from the newest to the oldest, so of two with the same title the newer is
 * found, and text reaches notify() only while its window is visible.
 */
#include "platform/windows.hpp"

#include <utility>

#include "platform/notices.hpp"

namespace platform {

Window::Window(std::string title) : older_{std::exchange(newest_, this)}, title_{std::move(title)} {}

Window::~Window() { close(); }

Window* Window::find(std::string_view title) {
    Window* window = newest_;
    while (window != nullptr && window->title_ != title) window = window->older_;
    return window;
}

void Window::set_text(std::string text) {
    text_ = std::move(text);
    display();
}

void Window::show() {
    if (!std::exchange(visible_, true)) display();
}

void Window::close() {
    hide();
    // The destructor calls close() again after an explicit one; the walk then ends at null and
    // changes nothing.
    Window** link = &newest_;
    while (*link != nullptr && *link != this) link = &(*link)->older_;
    if (*link == this) *link = older_;
}

void Window::display() const {
    if (visible_ && !text_.empty()) notify(title_ + ": " + text_);
}

}  // namespace platform

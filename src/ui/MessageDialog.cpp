#include "ui/MessageDialog.h"

#include <utility>

MessageDialog::State MessageDialog::state;

MessageDialog::MessageDialog(double panelAlpha_, std::string message_, bool noOk, int lineCount_,
                             std::optional<std::string> okLabel_, std::optional<std::string> okIcon_,
                             uint32_t okColor_, uint32_t cancelColor_, std::string textAlign_, bool noCancel,
                             std::optional<std::string> pictureName_)
    : okColor(okColor_),
      cancelColor(cancelColor_),
      okIcon(std::move(okIcon_)),
      message(std::move(message_)),
      lineCount(lineCount_),
      panelAlpha(panelAlpha_),
      textAlign(std::move(textAlign_)),
      pictureName(std::move(pictureName_)) {
    if (okLabel_ && !okLabel_->empty()) okLabel = std::move(okLabel_);
    if (noOk) {
        okLabel.reset();
    } else if (noCancel) {
        cancelLabel.reset();
    }
    Layout();
}

MessageDialog::~MessageDialog() = default;

// Neutral bodies until the message dialog is built.

void MessageDialog::Dispose() {}

void MessageDialog::Layout() {}

void MessageDialog::LayoutAt(int, int) {}

std::shared_ptr<GpuSprite> MessageDialog::MakeButton(std::string_view, std::optional<std::string>, uint32_t, int,
                                                     int, bool, bool) {
    return nullptr;
}

bool MessageDialog::UpdateHover(double, double) { return false; }

void MessageDialog::SetMessage(std::string text) { message = std::move(text); }

bool MessageDialog::OnPointerDown(double, double) { return false; }

bool MessageDialog::OnPointerUp(double, double, bool) { return false; }

bool MessageDialog::OnPointerDrag(double, double) { return false; }

bool MessageDialog::OnPointerHover(double, double) { return false; }

bool MessageDialog::OnKeyUp(const platform::KeyEvent&) { return false; }

void MessageDialog::OnKeyDown(const platform::KeyEvent&) {}

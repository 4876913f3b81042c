#include "ui/qt_controls.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/help_pages.h"
#include "ui/qt_text.h"

namespace ui {
namespace {

// The help label's font never goes below this size, which people still read.
constexpr int kSmallestHelpPixels = 9;

// The alignment and wrapping with which a word-wrapped label draws its text.
constexpr int kWrappedLabelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// True when every one of `texts` fits whole into `area` in `font`, wrapped as
// a word-wrapped label wraps it.
bool FitsWhole(const QFont& font, const QRect& area, const std::vector<std::string>& texts) {
  const QFontMetrics metrics(font);
  return std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return metrics.boundingRect(area, kWrappedLabelFlags, ToQString(text)).height() <=
           area.height();
  });
}

QColor ToColour(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// A label that, when it takes the keyboard focus, shows it as the style
// shows focus on a control that draws only its text.
class Label final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
};

enum class WhenDisabled { kKeep, kToo };

// Sets `role` to `colour` while the widget is enabled, and while it is
// disabled too when asked: the path box, disabled for the whole run, stays
// black on white; other disabled controls keep the style's look.
void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour,
           WhenDisabled disabled = WhenDisabled::kKeep) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Active, role, colour);
  palette.setColor(QPalette::Inactive, role, colour);
  if (disabled == WhenDisabled::kToo) palette.setColor(QPalette::Disabled, role, colour);
  widget->setPalette(palette);
}

}  // namespace

QWidget* CreateControl(const ControlDefinition& row, const WindowDefinition& definition,
                       QWidget* parent) {
  QWidget* widget = nullptr;
  const QColor text_colour = ToColour(row.text_colour);
  switch (row.kind) {
    case ControlKind::kDropDownList: {
      auto* list = new QComboBox(parent);
      list->setEditable(false);
      for (const ListItem& item : definition.mode_items) {
        list->addItem(FromUtf8(item.text), item.value);
      }
      list->setCurrentIndex(-1);  // addItem selected the first one
      // The opened list reaches at most drop_down_height below the top of
      // the control; with two items Qt makes it shorter, as Windows does.
      list->setMaxVisibleItems(std::max(1, (definition.drop_down_height - row.height) /
                                               std::max(1, list->fontMetrics().height())));
      for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        Paint(list, role, text_colour);
      }
      for (auto role : {QPalette::Base, QPalette::Button}) {
        Paint(list, role, ToColour(row.background));
      }
      widget = list;
      break;
    }
    case ControlKind::kTransparentLabel: {
      auto* label = new Label(parent);
      label->setTextFormat(Qt::PlainText);
      label->setAutoFillBackground(false);
      label->setWordWrap(row.word_wrap);
      label->setAlignment(row.word_wrap ? Qt::AlignLeft | Qt::AlignTop
                                        : Qt::AlignLeft | Qt::AlignVCenter);
      label->setText(FromUtf8(row.text));
      Paint(label, QPalette::WindowText, text_colour, WhenDisabled::kToo);
      widget = label;
      break;
    }
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(FromUtf8(row.text), parent);
      button->setAutoDefault(false);
      button->setDefault(false);
      widget = button;
      break;
    }
    case ControlKind::kEditBox: {
      auto* edit = new QLineEdit(parent);
      edit->setReadOnly(true);
      edit->setFrame(true);
      edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      edit->setText(FromUtf8(row.text));
      Paint(edit, QPalette::Text, text_colour, WhenDisabled::kToo);
      Paint(edit, QPalette::Base, ToColour(row.background), WhenDisabled::kToo);
      widget = edit;
      break;
    }
  }
  widget->setObjectName(FromUtf8(row.name));
  widget->setGeometry(row.left, row.top, row.width, row.height);
  widget->setEnabled(row.enabled);
  return widget;
}

void FitHelpLabelFont(QWidget* label) {
  std::vector<std::string> pages;
  LoadHelpPages(pages);
  QFont font = label->font();
  int pixels = QFontInfo(font).pixelSize();
  for (; pixels > kSmallestHelpPixels; --pixels) {
    font.setPixelSize(pixels);
    if (FitsWhole(font, label->contentsRect(), pages)) break;
  }
  font.setPixelSize(pixels);
  label->setFont(font);
}

}  // namespace ui

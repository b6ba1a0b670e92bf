#pragma once
// For tests: whether the texts of a window's labels, buttons, check boxes and
// group boxes fit their controls, measured with each control's own font and
// the room the style leaves for the text.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <string>
#include <vector>

namespace platform::ui::test {

// The text as drawn: an access key's "&" goes, "&&" shows as "&".
inline QString ShownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// "objectName: text (needs W×H, has W×H)" when `text` drawn with `flags`
// in `widget`'s font does not fit `room`, else empty.
inline std::string Overflow(const QWidget& widget, const QString& text, const QRect& room,
                            int flags) {
    const QRect needed = QFontMetrics(widget.font()).boundingRect(room, flags, ShownText(text));
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return {};
    return QStringLiteral("%1: %2 (needs %3×%4, has %5×%6)")
        .arg(widget.objectName(), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height())
        .toStdString();
}

// The room a button's style leaves for its text.
inline QRect TextRoom(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    if (auto* check = qobject_cast<const QCheckBox*>(&button))
        return button.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    QRect room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    if (auto* push = qobject_cast<const QPushButton*>(&button); push && push->menu())
        room.setRight(room.right() - button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator,
                                                                 &option, &button));
    return room;
}

// Every text of `window` (hidden controls included) that does not fit.
inline std::vector<std::string> TextsThatDoNotFit(const QWidget& window) {
    std::vector<std::string> overflows;
    const auto note = [&overflows](std::string overflow) {
        if (!overflow.empty())
            overflows.push_back(std::move(overflow));
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        const int flags =
            static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        note(Overflow(*label, label->text(), label->contentsRect(), flags));
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty() &&
            (qobject_cast<const QPushButton*>(button) || qobject_cast<const QCheckBox*>(button)))
            note(Overflow(*button, button->text(), TextRoom(*button),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic));
    }
    for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
        if (group->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxFrame, group);
        note(Overflow(*group, group->title(), QRect(0, 0, frame.width(), group->height()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic));
    }
    for (const QProgressBar* bar : window.findChildren<QProgressBar*>()) {
        if (bar->isTextVisible() && !bar->text().isEmpty())
            note(Overflow(*bar, bar->text(), bar->contentsRect(), Qt::AlignCenter));
    }
    return overflows;
}

}  // namespace platform::ui::test

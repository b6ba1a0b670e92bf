/*
 * Turns a dialog template into Qt widgets on a given parent. The constructor measures dialog units
 * from the template font and sizes the parent. It then walks the rows in order, and CreateControl
 * makes one widget per row from its kind and style bits. The constructor records each widget by id
 * and in template order. Every widget has the parent as its Qt parent, so Qt deletes them;
 * BuiltDialog only keeps pointers.
 */
#include "platform/ui/dialog_builder.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "platform/ui/fonts.h"

namespace platform::ui {
namespace {

// When both bits are set, center wins over right; with neither set, the text is aligned left.
Qt::Alignment TextAlignment(std::uint32_t s) {
    if (s & style::kCenter)
        return Qt::AlignHCenter;
    if (s & style::kRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Icons return before the shared geometry and style step at the end, so kDisabled and kNoTabStop
// are not applied to them.
QWidget* CreateControl(QWidget* parent, const ControlRow& row, const QRect& geometry) {
    QWidget* w = nullptr;
    switch (row.kind) {
        case ControlKind::kStatic: {
            auto* label = new QLabel(row.caption, parent);
            label->setAlignment(TextAlignment(row.style) | Qt::AlignTop);
            label->setWordWrap(true);
            w = label;
            break;
        }
        case ControlKind::kStaticIcon:
        case ControlKind::kStaticBitmap: {
            auto* label = new QLabel(parent);
            // The caption is taken as the picture's path; a path that does not load gives a null
            // pixmap and so an empty label.
            QPixmap picture(row.caption);
            if (row.kind == ControlKind::kStaticIcon) {
                // Icons keep their own size; the template gives only the corner.
                label->setPixmap(picture);
                label->setGeometry(geometry.x(), geometry.y(), picture.width(), picture.height());
                return label;
            }
            // Bitmaps are stretched to fill the template rectangle, and their aspect ratio is
            // ignored.
            label->setPixmap(
                picture.scaled(geometry.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            w = label;
            break;
        }
        case ControlKind::kStaticFrame: {
            auto* frame = new QFrame(parent);
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
            w = frame;
            break;
        }
        case ControlKind::kGroupBox:
            w = new QGroupBox(row.caption, parent);
            break;
        case ControlKind::kPushButton:
        case ControlKind::kDefPushButton: {
            auto* button = new QPushButton(row.caption, parent);
            // Auto-default is off so that only a kDefPushButton row becomes the dialog's default;
            // in a QDialog, a focused push button would otherwise take Enter.
            button->setAutoDefault(false);
            if (row.kind == ControlKind::kDefPushButton)
                button->setDefault(true);
            w = button;
            break;
        }
        case ControlKind::kCheckBox:
            w = new QCheckBox(row.caption, parent);
            break;
        case ControlKind::kEdit: {
            auto* edit = new QLineEdit(row.caption, parent);
            edit->setAlignment(TextAlignment(row.style) | Qt::AlignVCenter);
            edit->setReadOnly(row.style & style::kReadOnly);
            if (row.style & style::kNumber) {
                // Accepts only ASCII digits, the empty string included; the edit owns the
                // validator.
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
            }
            w = edit;
            break;
        }
        case ControlKind::kMultiLineEdit: {
            auto* edit = new QPlainTextEdit(row.caption, parent);
            edit->setReadOnly(row.style & style::kReadOnly);
            w = edit;
            break;
        }
        case ControlKind::kTreeView: {
            auto* tree = new QTreeWidget(parent);
            tree->setHeaderHidden(true);
            tree->setRootIsDecorated(false);
            w = tree;
            break;
        }
        case ControlKind::kCustom:
            w = new QWidget(parent);
            break;
    }
    w->setGeometry(geometry);
    if (row.style & style::kDisabled)
        w->setEnabled(false);
    if (row.style & style::kNoTabStop)
        w->setFocusPolicy(Qt::NoFocus);
    return w;
}

}  // namespace

QString ControlName(int id) {
    return QStringLiteral("control%1").arg(id);
}

BuiltDialog::BuiltDialog(QWidget* parent, const DialogTemplate& tmpl)
    : units_(TemplateFont(tmpl.fontFace, tmpl.fontPoints)) {
    // The parent gets the same font the units were measured with, so text and placement agree, and
    // the fixed size keeps the dialog from being resized.
    parent->setFont(TemplateFont(tmpl.fontFace, tmpl.fontPoints));
    parent->setFixedSize(units_.ToPixels(tmpl.width, tmpl.height));
    // Only a top-level parent takes the title; an embedded parent keeps its own.
    if (parent->isWindow())
        parent->setWindowTitle(tmpl.title);
    for (const ControlRow& row : tmpl.controls) {
        QWidget* w =
            CreateControl(parent, row, units_.ToPixels(row.x, row.y, row.width, row.height));
        // Hiding after creation lets the hidden bit apply to every kind, icons included.
        if (row.style & style::kHidden)
            w->hide();
        // Rows with a negative id stay only in all_. A repeated id replaces the earlier entry in
        // byId_, while both widgets stay in all_.
        if (row.id >= 0) {
            w->setObjectName(ControlName(row.id));
            byId_.insert(row.id, w);
        }
        all_.push_back(w);
    }
}

}  // namespace platform::ui

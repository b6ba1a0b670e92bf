#pragma once
// CCaptionBar: a strip with a 3-D frame, a border band, a title on the left
// and an icon on the right, naming the page on show.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

class QPainter;

namespace controls {

class CCaptionBar : public QWidget {
    Q_OBJECT

public:
    static constexpr std::uint32_t kFrameFlag = 0x1;  // style flag: draw the 3-D frame
    static constexpr int kTextIndent = 10;

    explicit CCaptionBar(QWidget* parent = nullptr);

    // Places the bar on `parent`; honours ws::kVisible of `style`. With bit 0
    // of `flags` set the flags become the style flags, else they are kept as
    // extended style and no frame is drawn.
    virtual bool Create(QWidget* parent, const QString& text, std::uint32_t flags,
                        std::uint32_t style, const QRect& rect, int id);

    // Each argument that is not 0 or null replaces its field; then the bar repaints.
    void SetAppearance(int borderWidth, const QFont* font, const QString& text = QString(),
                       const QIcon& icon = QIcon());
    // Redraws the inside at once with the given text and/or icon; a null
    // argument leaves that field and its drawing alone.
    void SetTextAndIcon(const QString& text, const QIcon& icon);

    QString GetText() const { return text_; }
    int GetBorderWidth() const { return border_; }
    std::uint32_t GetStyleFlags() const { return styleFlags_; }
    std::uint32_t GetExStyle() const { return exStyle_; }
    int GetDlgCtrlID() const { return id_; }

    // The owner may set these before showing the bar.
    QColor m_clrHighlight;
    QColor m_clrShadow;
    QColor m_clrFace;
    QColor m_clrBackground;
    QColor m_clrText;

protected:
    virtual void DrawBackground(QPainter& p, QRect rect);
    virtual void DrawText(QPainter& p, QRect rect);
    virtual void DrawIcon(QPainter& p, QRect rect);

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LoadSystemColors();
    void RefillInside(QPainter& p, QRect rect);

    int border_ = 0;
    std::optional<QFont> font_;  // none: the default font
    QFont defaultFont_;
    QIcon icon_;
    QString text_;
    int iconWidth_;
    int iconHeight_;
    std::uint32_t styleFlags_ = 0;
    std::uint32_t exStyle_ = 0;
    int id_ = 0;

    // SetTextAndIcon's immediate redraw: which parts the next paint draws.
    bool partial_ = false;
    bool partialText_ = false;
    bool partialIcon_ = false;
};

}  // namespace controls

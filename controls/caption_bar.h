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

    QString GetText() const { return m_strText; }
    int GetBorderWidth() const { return m_nBorder; }
    std::uint32_t GetStyleFlags() const { return m_nStyleFlags; }
    std::uint32_t GetExStyle() const { return m_dwExStyle; }
    int GetDlgCtrlID() const { return m_nId; }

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

    int m_nBorder = 0;
    std::optional<QFont> m_font;  // none: the default font
    QFont m_defaultFont;
    QIcon m_icon;
    QString m_strText;
    int m_nIconWidth;
    int m_nIconHeight;
    std::uint32_t m_nStyleFlags = 0;
    std::uint32_t m_dwExStyle = 0;
    int m_nId = 0;

    // SetTextAndIcon's immediate redraw: which parts the next paint draws.
    bool m_bPartial = false;
    bool m_bPartialText = false;
    bool m_bPartialIcon = false;
};

}  // namespace controls

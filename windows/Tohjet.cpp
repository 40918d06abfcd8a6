// SPDX-License-Identifier: MIT
#include "Tohjet.h"

#include "ErrorBox.h"
#include "Fonts.h"
#include "Hint.h"
#include "Maker.h"
#include "Pictures.h"
#include "ReadOnlyEdit.h"
#include "StayOnTop.h"
#include "TAboutBox.h"
#include "WindowFrame.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace naksuri {

namespace {

constexpr QSize ClientSize(173, 135);

// The label fonts: bold Arial by character height.
QFont fontA()
{
    return arialFont(12, true);
}
QFont fontB()
{
    return arialFont(21, true);
}
QFont fontC()
{
    return arialFont(13, true);
}
QFont fontD()
{
    return arialFont(11, true);
}

} // namespace

Tohjet::Tohjet(QWidget& mainWindow)
    : SecondaryWindow(toolWindowFlags() | Qt::WindowStaysOnTopHint), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("ohjet"));
    setWindowTitle(QStringLiteral("Naksurin ohje"));
    setWindowIcon(helpWindowIcon());
    setFixedSize(ClientSize);
    setFont(uiFont(11, false));
    passActivationTo({&mainWindow});

    // An image shows its 32x16 bitmap at natural size from the top-left corner,
    // cut off at the image's own size: the normal half and one column of the
    // greyed half.
    auto image = [this](const char* name, Glyph glyph, QRect geometry, const QString& hint) {
        auto* created = new QLabel(this);
        created->setObjectName(QLatin1String(name));
        created->setPixmap(glyphBitmap(glyph));
        created->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        created->setGeometry(geometry);
        setHint(*created, hint);
        return created;
    };
    // Labels take the size of their text in their font, as the layout was drawn
    // with, so no text is ever cut off.
    auto label = [this](const char* name, const QString& text, const QFont& font, QPoint topLeft) {
        auto* created = new QLabel(text, this);
        created->setObjectName(QLatin1String(name));
        created->setFont(font);
        created->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        created->move(topLeft);
        created->adjustSize();
        return created;
    };
    auto sampleField = [this](const char* name, QRect geometry, const QString& hint) {
        // Read-only, yet with a caret and selection like any edit field.
        auto* created = new ReadOnlyEdit(QStringLiteral("59"), this);
        created->setObjectName(QLatin1String(name));
        created->setGeometry(geometry);
        takesEnter(created);
        setHint(*created, hint);
        return created;
    };

    Image1 = image("Image1", Glyph::Start, {8, 8, 17, 16},
                   QStringLiteral("Voit k\u00e4ynnist\u00e4\u00e4 kellon t\u00e4st\u00e4. Muista "
                                  "ett\u00e4 numerot eiv\u00e4t saa olla nollia. Eik\u00e4 "
                                  "suurempia kuin 59."));
    Image2 = image("Image2", Glyph::Stop, {8, 32, 17, 16},
                   QStringLiteral("Voit pys\u00e4ytt\u00e4\u00e4 kellon ja nollata sen."));
    Image3 = image("Image3", Glyph::Sound, {8, 56, 17, 17},
                   QStringLiteral("Voit valita \u00e4\u00e4nitiedoston(Wav) joka soi kun kello "
                                  "on nolla."));
    Label1 = label("Label1", QStringLiteral("K\u00e4ynnist\u00e4\u00e4 kellon"), fontA(), {32, 8});
    Label2 = label("Label2", QStringLiteral("Pys\u00e4ytt\u00e4\u00e4 kellon"), fontA(), {32, 32});
    Label3 =
        label("Label3", QStringLiteral("Voit valita \u00e4\u00e4nitiedoston"), fontA(), {32, 56});
    MaskEdit1 = sampleField("MaskEdit1", {8, 96, 25, 21}, QStringLiteral("Anna minuutit"));
    MaskEdit2 = sampleField("MaskEdit2", {40, 96, 25, 21}, QStringLiteral("Anna sekunnit"));
    Label4 = label("Label4", QStringLiteral(":"), fontB(), {32, 93});
    QPalette black = Label4->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label4->setPalette(black);
    setHint(*Label4, copyrightNotice());

    BitBtn1 = new QPushButton(QIcon(okPicture()), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIconSize(QSize(18, 18));
    BitBtn1->setGeometry(120, 80, 50, 23);
    setDefaultButton(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { runHandler([this] { BitBtn1Click(BitBtn1); }); });

    Label6 = label("Label6", QStringLiteral("min :  s"), fontC(), {8, 116});
    Label9 = label("Label9", QStringLiteral("ESC Nollaa "), fontD(), {32, 80});
    setHint(*Label9, QStringLiteral("Escape (ESC) nollaa kellon kun se on pys\u00e4htynyt."));

    Button1 = new QPushButton(QStringLiteral("Tietoja"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(120, 104, 49, 25);
    takesEnter(Button1);
    connect(Button1, &QPushButton::clicked, this,
            [this] { runHandler([this] { Button1Click(Button1); }); });

    // Labels and images are painted beneath the fields and buttons, whatever
    // their creation order (the colon and the unit line touch the fields).
    for (QWidget* windowed : {static_cast<QWidget*>(MaskEdit1), static_cast<QWidget*>(MaskEdit2),
                              static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(Button1)})
        windowed->raise();

    setTabOrder(MaskEdit1, MaskEdit2);
    setTabOrder(MaskEdit2, BitBtn1);
    setTabOrder(BitBtn1, Button1);
    MaskEdit1->setFocus(Qt::OtherFocusReason);
}

void Tohjet::setAboutBox(TAboutBox& aboutBox)
{
    m_aboutBox = &aboutBox;
    aboutBox.passActivationTo({this, &m_mainWindow});
}

void Tohjet::placeAbove()
{
    // Until this window is framed its frame is planned from the main window's;
    // once it is, its own title bar height counts.
    placeByOwnFrame(*this, plannedFrameMargins(*this, m_mainWindow), [this](QSize outer) {
        const QRect main = outerGeometry(m_mainWindow, frameMargins(m_mainWindow));
        return QPoint(main.left(), main.top() - outer.height() - 4);
    });
}

void Tohjet::BitBtn1Click(QObject*)
{
    hideWindow();
}

void Tohjet::Button1Click(QObject*)
{
    if (!m_aboutBox)
        return;
    m_aboutBox->placeBelow();
    setStayOnTop(m_mainWindow, false);
    setStayOnTop(m_mainWindow, true);

    // Entering the sample minutes field afresh (through the seconds field)
    // makes this window the active one with that field's text selected.
    activateWindow();
    MaskEdit2->setFocus(Qt::OtherFocusReason);
    MaskEdit1->setFocus(Qt::OtherFocusReason);
    MaskEdit1->selectAll();

    // An already open about window stays where it is in the stacking order
    // and does not take the activation.
    if (m_aboutBox->isHidden()) {
        m_aboutBox->show();
        m_aboutBox->activateWindow();
        m_aboutBox->OKButton->setFocus(Qt::OtherFocusReason);
    } else if (m_aboutBox->isMinimized()) {
        // Minimised with a box some window managers add: it counts as open
        // and comes back at its new place.
        m_aboutBox->showNormal();
    }
}

} // namespace naksuri

// SPDX-License-Identifier: MIT
#include "Tohjet.h"

#include "Controls.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "Hint.h"
#include "Maker.h"
#include "Pictures.h"
#include "ReadOnlyEdit.h"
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

// The label fonts, bold Arial by character height: the lines beside the
// pictures, the sample's colon, the unit line under the sample, and the Esc line.
QFont pictureLineFont()
{
    return arialFont(12, true);
}
QFont colonFont()
{
    return arialFont(21, true);
}
QFont unitLineFont()
{
    return arialFont(13, true);
}
QFont escLineFont()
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
}

void Tohjet::createControls()
{
    if (BitBtn1)
        return;
    // An image shows its 32x16 bitmap cut off at the image's own size: the
    // normal half and one column of the greyed half.
    auto image = [this](const char* name, Glyph glyph, QRect geometry, const QString& hint) {
        QLabel* created = pictureLabel(*this, name, glyphBitmap(glyph), geometry);
        setHint(*created, hint);
        return created;
    };
    auto label = [this](const char* name, const QString& text, const QFont& font, QPoint topLeft) {
        return textLabel(*this, name, text, topLeft, &font);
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
    Label1 = label("Label1", QStringLiteral("K\u00e4ynnist\u00e4\u00e4 kellon"), pictureLineFont(),
                   {32, 8});
    Label2 = label("Label2", QStringLiteral("Pys\u00e4ytt\u00e4\u00e4 kellon"), pictureLineFont(),
                   {32, 32});
    Label3 = label("Label3", QStringLiteral("Voit valita \u00e4\u00e4nitiedoston"),
                   pictureLineFont(), {32, 56});
    MaskEdit1 = sampleField("MaskEdit1", {8, 96, 25, 21}, QStringLiteral("Anna minuutit"));
    MaskEdit2 = sampleField("MaskEdit2", {40, 96, 25, 21}, QStringLiteral("Anna sekunnit"));
    Label4 = label("Label4", QStringLiteral(":"), colonFont(), {32, 93});
    setBlackText(*Label4);
    setHint(*Label4, copyrightNotice());

    BitBtn1 = new QPushButton(QIcon(okPicture()), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIconSize(QSize(18, 18));
    BitBtn1->setGeometry(120, 80, 50, 23);
    setDefaultButton(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { runHandler([this] { BitBtn1Click(); }); });

    Label6 = label("Label6", QStringLiteral("min :  s"), unitLineFont(), {8, 116});
    Label9 = label("Label9", QStringLiteral("ESC Nollaa "), escLineFont(), {32, 80});
    setHint(*Label9, QStringLiteral("Escape (ESC) nollaa kellon kun se on pys\u00e4htynyt."));

    Button1 = new QPushButton(QStringLiteral("Tietoja"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(120, 104, 49, 25);
    takesEnter(Button1);
    connect(Button1, &QPushButton::clicked, this,
            [this] { runHandler([this] { Button1Click(); }); });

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
    createControls();
    // Until this window is framed its frame is planned from the main window's;
    // once it is, its own title bar height counts.
    placeByOuterFrame(
        *this,
        [this](QSize outer) {
            const QRect main = lastOuterGeometry(m_mainWindow);
            return QPoint(main.left(), main.top() - outer.height() - nativeLength(*this, 4));
        },
        &m_mainWindow);
}

void Tohjet::BitBtn1Click()
{
    hideWindow();
}

void Tohjet::Button1Click()
{
    if (!m_aboutBox)
        return;
    // The main window stays on top throughout: the about window is an
    // ordinary one, below that layer, so nothing has to step aside for it.
    m_aboutBox->placeBelow();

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

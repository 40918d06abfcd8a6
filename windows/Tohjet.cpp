// SPDX-License-Identifier: MIT
#include "Tohjet.h"

#include "ControlTable.h"
#include "Maker.h"
#include "TAboutBox.h"
#include "components/ErrorBox.h"
#include "components/Fonts.h"
#include "components/Hint.h"
#include "components/ReadOnlyEdit.h"
#include "desktop/WindowFrame.h"
#include "resources/Pictures.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace naksuri {

using namespace Qt::StringLiterals;

namespace {

constexpr QSize ClientSize(173, 135);

// The label fonts: the lines beside the pictures, the sample's colon, the unit
// line under the sample, and the Esc line.
constexpr ControlFont PictureLineFont = ControlFont::arialBold(12);
constexpr ControlFont ColonFont = ControlFont::arialBold(21);
constexpr ControlFont UnitLineFont = ControlFont::arialBold(13);
constexpr ControlFont EscLineFont = ControlFont::arialBold(11);

// The help window's form. An image shows its 32x16 bitmap cut off at the
// image's own size: the normal half and one column of the greyed half. The
// sample fields, the colon between them and the unit line under them show the
// time display at 59:59.
const Control HelpWindowControls[] = {
    {.kind = ControlKind::Picture,
     .name = "Image1",
     .member = into<&Tohjet::Image1>,
     .geometry = {8, 8, 17, 16},
     .hint = u"Voit k\u00e4ynnist\u00e4\u00e4 kellon t\u00e4st\u00e4. Muista ett\u00e4 "
             u"numerot eiv\u00e4t saa olla nollia. Eik\u00e4 suurempia kuin 59."_s,
     .picture = wholeGlyph<Glyph::Start>},
    {.kind = ControlKind::Picture,
     .name = "Image2",
     .member = into<&Tohjet::Image2>,
     .geometry = {8, 32, 17, 16},
     .hint = u"Voit pys\u00e4ytt\u00e4\u00e4 kellon ja nollata sen."_s,
     .picture = wholeGlyph<Glyph::Stop>},
    {.kind = ControlKind::Picture,
     .name = "Image3",
     .member = into<&Tohjet::Image3>,
     .geometry = {8, 56, 17, 17},
     .hint = u"Voit valita \u00e4\u00e4nitiedoston(Wav) joka soi kun kello on nolla."_s,
     .picture = wholeGlyph<Glyph::Sound>},
    {.kind = ControlKind::Label,
     .name = "Label1",
     .member = into<&Tohjet::Label1>,
     .geometry = at(32, 8),
     .text = u"K\u00e4ynnist\u00e4\u00e4 kellon"_s,
     .font = PictureLineFont},
    {.kind = ControlKind::Label,
     .name = "Label2",
     .member = into<&Tohjet::Label2>,
     .geometry = at(32, 32),
     .text = u"Pys\u00e4ytt\u00e4\u00e4 kellon"_s,
     .font = PictureLineFont},
    {.kind = ControlKind::Label,
     .name = "Label3",
     .member = into<&Tohjet::Label3>,
     .geometry = at(32, 56),
     .text = u"Voit valita \u00e4\u00e4nitiedoston"_s,
     .font = PictureLineFont},
    {.kind = ControlKind::SampleField,
     .name = "MaskEdit1",
     .member = into<&Tohjet::MaskEdit1>,
     .geometry = {8, 96, 25, 21},
     .text = u"59"_s,
     .hint = u"Anna minuutit"_s,
     .tabOrder = 0},
    {.kind = ControlKind::SampleField,
     .name = "MaskEdit2",
     .member = into<&Tohjet::MaskEdit2>,
     .geometry = {40, 96, 25, 21},
     .text = u"59"_s,
     .hint = u"Anna sekunnit"_s,
     .tabOrder = 1},
    {.kind = ControlKind::Label,
     .name = "Label4",
     .member = into<&Tohjet::Label4>,
     .geometry = at(32, 93),
     .text = u":"_s,
     .hint = copyrightNotice(),
     .font = ColonFont},
    {.kind = ControlKind::Button,
     .name = "BitBtn1",
     .member = into<&Tohjet::BitBtn1>,
     .geometry = {120, 80, 50, 23},
     .text = u"OK"_s,
     .picture = okPicture,
     .tabOrder = 2},
    {.kind = ControlKind::Label,
     .name = "Label6",
     .member = into<&Tohjet::Label6>,
     .geometry = at(8, 116),
     .text = u"min :  s"_s,
     .font = UnitLineFont},
    {.kind = ControlKind::Label,
     .name = "Label9",
     .member = into<&Tohjet::Label9>,
     .geometry = at(32, 80),
     .text = u"ESC Nollaa "_s,
     .hint = u"Escape (ESC) nollaa kellon kun se on pys\u00e4htynyt."_s,
     .font = EscLineFont},
    {.kind = ControlKind::Button,
     .name = "Button1",
     .member = into<&Tohjet::Button1>,
     .geometry = {120, 104, 49, 25},
     .text = u"Tietoja"_s,
     .tabOrder = 3},
};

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
    buildControls(*this, HelpWindowControls);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { runHandler([this] { BitBtn1Click(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runHandler([this] { Button1Click(); }); });
    setDefaultButton(BitBtn1);
    for (QWidget* control : std::initializer_list<QWidget*>{MaskEdit1, MaskEdit2, Button1})
        takesEnter(control);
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

// SPDX-License-Identifier: MIT
#include "TAboutBox.h"

#include "ControlTable.h"
#include "Maker.h"
#include "components/ErrorBox.h"
#include "components/Fonts.h"
#include "desktop/WindowFrame.h"
#include "resources/Pictures.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace naksuri {

using namespace Qt::StringLiterals;

namespace {

// Builds a fixed-size about window in two stages: the constructor sets only window properties, and
// the first createControls call fills the member pointers from the table. Placing the window
// forces that second stage, then positions it against the main window's last known outer frame.
// The OK button's click ends in hiding the window.
constexpr QSize ClientSize(298, 223);

// The about window's form: the panel holds the picture and the five lines,
// the OK button stands centred below it.
const Control AboutBoxControls[] = {
    {.kind = ControlKind::Panel,
     .name = "Panel1",
     .member = into<&TAboutBox::Panel1>,
     .geometry = {8, 8, 281, 177}},
    {.kind = ControlKind::Picture,
     .name = "ProgramIcon",
     .member = into<&TAboutBox::ProgramIcon>,
     .parent = "Panel1",
     .geometry = {24, 16, 32, 32},
     .picture = programPicture},
    {.kind = ControlKind::Label,
     .name = "ProductName",
     .member = into<&TAboutBox::ProductName>,
     .parent = "Panel1",
     .geometry = at(88, 16),
     .text = u"Naksuri v1.0"_s},
    {.kind = ControlKind::Label,
     .name = "Copyright",
     .member = into<&TAboutBox::Copyright>,
     .parent = "Panel1",
     .geometry = at(8, 152),
     .text = copyrightNotice()},
    {.kind = ControlKind::WrappedLabel,
     .name = "Comments",
     .member = into<&TAboutBox::Comments>,
     .parent = "Panel1",
     .geometry = {8, 64, 238, 0},
     .text = u"Varoitus: Tekij\u00e4 ei vastaa mist\u00e4\u00e4n t\u00e4m\u00e4n ohjelman "
             u"aiheuttamista suorista tai ep\u00e4suorista ongelmista."_s},
    {.kind = ControlKind::Button,
     .name = "OKButton",
     .member = into<&TAboutBox::OKButton>,
     .geometry = {111, 196, 75, 25},
     .text = u"OK"_s,
     .tabOrder = 1},
    {.kind = ControlKind::Label,
     .name = "Label1",
     .member = into<&TAboutBox::Label1>,
     .parent = "Panel1",
     .geometry = at(8, 108),
     .text = u"T\u00e4m\u00e4 ohjelma on ilmaisohjelma."_s},
    {.kind = ControlKind::Label,
     .name = "Label2",
     .member = into<&TAboutBox::Label2>,
     .parent = "Panel1",
     .geometry = at(8, 128),
     .text = makerContact()},
};

} // namespace

TAboutBox::TAboutBox(QWidget& mainWindow)
    : SecondaryWindow(toolWindowFlags()), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Tietoja"));
    setWindowIcon(QIcon(programPicture()));
    setFixedSize(ClientSize);
    setFont(uiFont(11, false));
    // Names the main window alone at first; Tohjet::setAboutBox calls this again with the help
    // window listed ahead of it.
    passActivationTo({&mainWindow});
}

void TAboutBox::createControls()
{
    // OKButton doubles as the built flag: it is null until buildControls fills it, so a repeated
    // call returns here instead of making a second set of controls.
    if (OKButton)
        return;
    buildControls(*this, AboutBoxControls);
    connect(OKButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { OKButtonClick(); }); });
    setDefaultButton(OKButton);
    OKButton->setFocus(Qt::OtherFocusReason);
}

void TAboutBox::placeBelow()
{
    // Needed even before the first showing: Tohjet::Button1Click uses OKButton after this call.
    createControls();
    placeByOuterFrame(
        *this,
        [this](QSize) {
            // QRect::bottom() is top + height - 1, so the 1 steps to the first row below the
            // frame. With top 100, height 50 and a native gap of 4, the result is 149 + 1 + 4 =
            // 154. This window's own size is ignored because its top-left corner does not depend
            // on it.
            const QRect main = lastOuterGeometry(m_mainWindow);
            return QPoint(main.left(), main.bottom() + 1 + nativeLength(*this, 4));
        },
        &m_mainWindow);
}

void TAboutBox::OKButtonClick()
{
    hideWindow();
}

} // namespace naksuri

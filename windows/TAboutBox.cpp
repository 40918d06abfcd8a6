// SPDX-License-Identifier: MIT
#include "TAboutBox.h"

#include "Controls.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "Maker.h"
#include "Pictures.h"
#include "WindowFrame.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace naksuri {

namespace {

constexpr QSize ClientSize(298, 223);

} // namespace

TAboutBox::TAboutBox(QWidget& mainWindow)
    : SecondaryWindow(toolWindowFlags()), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Tietoja"));
    setWindowIcon(QIcon(programPicture()));
    setFixedSize(ClientSize);
    setFont(uiFont(11, false));
    passActivationTo({&mainWindow});
}

void TAboutBox::createControls()
{
    if (OKButton)
        return;
    // A lowered outer and a raised inner bevel of one pixel each: Qt's sunken
    // box draws exactly that pair.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 177);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    Panel1->setFocusPolicy(Qt::NoFocus);

    ProgramIcon = pictureLabel(*Panel1, "ProgramIcon", programPicture(), {24, 16, 32, 32});
    auto label = [this](const char* name, const QString& text, QPoint topLeft) {
        return textLabel(*Panel1, name, text, topLeft);
    };
    ProductName = label("ProductName", QStringLiteral("Naksuri v1.0"), {88, 16});
    Copyright = label("Copyright", copyrightNotice(), {8, 152});

    // The disclaimer wraps at word boundaries within its 238 px and then takes
    // the height of the wrapped lines.
    Comments = new QLabel(QStringLiteral("Varoitus: Tekij\u00e4 ei vastaa mist\u00e4\u00e4n "
                                         "t\u00e4m\u00e4n ohjelman aiheuttamista suorista tai "
                                         "ep\u00e4suorista ongelmista."),
                          Panel1);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Comments->setWordWrap(true);
    Comments->setGeometry(8, 64, 238, Comments->heightForWidth(238));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 196, 75, 25);
    setDefaultButton(OKButton);
    connect(OKButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { OKButtonClick(); }); });

    Label1 = label("Label1", QStringLiteral("T\u00e4m\u00e4 ohjelma on ilmaisohjelma."), {8, 108});
    Label2 = label("Label2", makerContact(), {8, 128});

    OKButton->setFocus(Qt::OtherFocusReason);
}

void TAboutBox::placeBelow()
{
    createControls();
    placeByOuterFrame(
        *this,
        [this](QSize) {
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

#include "app/main_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "app/board_accessible.h"
#include "app/board_navigation.h"
#include "exercise/title_strip.h"

// The pictures live in a static library, whose resources must be registered by hand.
static void registerPictures() { Q_INIT_RESOURCE(assets); }

namespace battues {



namespace {

QColor colourOf(const window_layout::Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QRect rectOf(const window_layout::Area& area) {
    return QRect(area.left, area.top, area.width, area.height);
}

SurfaceLabel* makeLabel(QWidget* parent, const window_layout::LabelLook& look, const QFont& font) {
    const QColor background = colourOf(look.background);
    return new SurfaceLabel(parent, look.left, look.top, font, colourOf(look.text),
                            look.has_background ? &background : nullptr);
}

GlyphButton* makeButton(QWidget* parent, const window_layout::ButtonLook& look, const QIcon& glyph) {
    return new GlyphButton(parent, rectOf(look.area), glyph, {look.glyph_width, look.glyph_height});
}


QFont labelFont() {
    QFont font;
    font.setFamilies({"Liberation Sans", "Arial", "DejaVu Sans"});
    font.setPixelSize(window_layout::label_font_px);
    font.setBold(true);
    return font;
}

QFont windowFont() {
    QFont font;
    font.setFamilies({"Comic Neue", "Comic Sans MS", "DejaVu Sans"});
    font.setPixelSize(window_layout::window_font_px);
    return font;
}

// A picture button's name for screen readers, and its tooltip: the name and the key that
// does the same.
void describe(QWidget* button, const window_layout::ButtonLook& look) {
    const QString words = QString::fromUtf8(look.name);
    button->setToolTip(QString::fromUtf8("%1 (%2)").arg(words, QString::fromUtf8(look.key_hint)));
    button->setAccessibleName(words);
}

// The quit glyph holds two 18 x 18 pictures: normal on the left, disabled on the right.
QIcon quitIcon() {
    const QPixmap both(":/quit.png");
    const int half = both.width() / 2;
    QIcon icon;
    icon.addPixmap(both.copy(0, 0, half, both.height()), QIcon::Normal);
    icon.addPixmap(both.copy(half, 0, half, both.height()), QIcon::Disabled);
    return icon;
}

}  // namespace

TForm1::TForm1(ExerciseSession& session) : session_(session) {
    registerPictures();
    setWindowTitle(QString::fromUtf8(window_title));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowIcon(QIcon(":/icon.png"));
    setFont(windowFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colourOf(window_layout::window_colour));
    setPalette(colours);
    setAutoFillBackground(true);
    // The window itself takes every key; its buttons never take the focus.
    setFocusPolicy(Qt::StrongFocus);
    installBoardAccessibility();
    installWindowAccessibility();
    QAccessible::installActivationObserver(this);

    spoken_outcome_ = std::make_unique<SpokenOutcome>(*this, tell_assistive_);
    session_.attach(*this);
    presentError_ = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(window_title), text,
                        QMessageBox::Ok, this);
        box.exec();
    };
    createControls();
    waiting_input_.setSingleShot(true);
    waiting_input_.setInterval(0);
    connect(&waiting_input_, &QTimer::timeout, this, [this] { input_.runWaiting(); });
    beat_lights_ = std::make_unique<BeatLights>(this, Image1->geometry(), *Shape1, session_.clock());
    FormCreate();
}

TForm1::~TForm1() {
    QAccessible::removeActivationObserver(this);
    session_.detach();
}

void TForm1::createControls() {
    const QFont font = labelFont();
    // Creation order is stacking order: a later control lies above an earlier one.
    Label3 = makeLabel(this, window_layout::label3, font);
    Label4 = makeLabel(this, window_layout::label4, font);
    Label1 = makeLabel(this, window_layout::label1, font);
    Label2 = makeLabel(this, window_layout::label2, font);
    Label5 = makeLabel(this, window_layout::label5, font);
    Label6 = makeLabel(this, window_layout::label6, font);
    Label7 = makeLabel(this, window_layout::label7, font);
    Label8 = makeLabel(this, window_layout::label8, font);
    Label9 = makeLabel(this, window_layout::label9, font);
    Bevel3 = new BevelFrame(this, rectOf(window_layout::bevel3), BevelFrame::Style::Lowered);
    Label11 = makeLabel(this, window_layout::label11, font);
    const ExerciseSettings& settings = session_.settings();
    Image1 = new BoardPicture(this, rectOf(window_layout::board), QPixmap(":/board.png"),
                              [this](int x, int y) {
                                  input_.act([this, x, y] { exercise().FormMouseDown(x, y); });
                              },
                              [&settings](int cell) { return settings.asks(cell); });
    Shape1 = new XorHighlight(this, rectOf(window_layout::first_highlight));
    BitBtn1 = makeButton(this, window_layout::question_button, QIcon(":/question.png"));
    BitBtn3 = makeButton(this, window_layout::stop_button, QIcon(":/stop.png"));
    BitBtn4 = makeButton(this, window_layout::speaker_button, QIcon(":/speaker.png"));
    BitBtn5 = makeButton(this, window_layout::quit_button, quitIcon());

    // Layout captions; the exercise start replaces the placeholders.
    for (SurfaceLabel* l : {Label3, Label4, Label1, Label2, Label5, Label6, Label7, Label8})
        l->setCaption(l == Label1 ? "Label1" : l == Label2 ? "Label2" : "");
    Label9->setCaption("Label9");
    const QFontMetrics strip_font(font);
    Label11->setCaption(QString::fromStdString(titleStripText(
        settings, window_layout::title_strip_right - window_layout::label11.left,
        [&strip_font](const std::string& text) {
            return strip_font.horizontalAdvance(QString::fromStdString(text));
        })));
    describe(BitBtn1, window_layout::question_button);
    describe(BitBtn3, window_layout::stop_button);
    describe(BitBtn4, window_layout::speaker_button);
    describe(BitBtn5, window_layout::quit_button);
    Image1->setAccessibleName(QString::fromUtf8(window_layout::board_name));
    Label1->hide();
    Label2->hide();
    Shape1->hide();
    BitBtn3->hide();

    connect(BitBtn1, &QPushButton::clicked, this, [this] { input_.act([this] { exercise().BitBtn1Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { input_.act([this] { exercise().BitBtn3Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { input_.act([this] { exercise().BitBtn4Click(); }); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { input_.act([this] { exercise().BitBtn5Click(); }); });
    setTabOrder(BitBtn1, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);
    setTabOrder(BitBtn4, BitBtn5);
}

void TForm1::FormCreate() {
    setFixedHeight(window_layout::height);
    setFixedWidth(window_layout::width);
    exercise().exerciseStart();
}

void TForm1::showCentred() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
    activateWindow();
    setFocus();
}

void TForm1::setErrorPresenter(std::function<void(const QString&)> present) {
    presentError_ = std::move(present);
}

SurfaceLabel* TForm1::label(Caption which) const {
    switch (which) {
        case Caption::Label1: return Label1;
        case Caption::Label2: return Label2;
        case Caption::Label3: return Label3;
        case Caption::Label4: return Label4;
        case Caption::Label5: return Label5;
        case Caption::Label6: return Label6;
        case Caption::Label7: return Label7;
        case Caption::Label8: return Label8;
        case Caption::Label9: return Label9;
    }
    return Label9;
}

GlyphButton* TForm1::button(ExerciseButton which) const {
    switch (which) {
        case ExerciseButton::BitBtn1: return BitBtn1;
        case ExerciseButton::BitBtn3: return BitBtn3;
        case ExerciseButton::BitBtn4: return BitBtn4;
    }
    return BitBtn1;
}

void TForm1::setCaption(Caption which, const std::string& utf8) {
    label(which)->setCaption(QString::fromStdString(utf8));
}

void TForm1::setButtonVisible(ExerciseButton which, bool visible) {
    button(which)->setVisible(visible);
}

void TForm1::enableButton(ExerciseButton which) { button(which)->setEnabled(true); }

void TForm1::setButtonEnabled(ExerciseButton which, bool enabled) {
    button(which)->setEnabled(enabled);
}

void TForm1::setHighlightVisible(bool visible) {
    Shape1->setVisible(visible);
    if (visible) beat_lights_->prepareHighlightedCell();
    else beat_lights_->clear();
}
void TForm1::setHighlightLeft(int left) { Shape1->move(left, Shape1->y()); }
void TForm1::setHighlightTop(int top) { Shape1->move(Shape1->x(), top); }
void TForm1::setHighlightHeight(int height) { Shape1->resize(Shape1->width(), height); }
void TForm1::setHighlightWidth(int width) { Shape1->resize(width, Shape1->height()); }
PlaybackWatcher* TForm1::closedQuestionLights(std::int32_t battue) {
    return beat_lights_->forReplayOf(battue);
}
int TForm1::boardLeft() const { return Image1->x(); }
int TForm1::boardTop() const { return Image1->y(); }


void TForm1::showError(const std::string& utf8) {
    if (presentError_) presentError_(QString::fromStdString(utf8));
}

void TForm1::closeWindow() {
    // The quit has just been told: the window stays a moment, handling messages, so that the
    // screen reader fetches the text and speaks it; then it closes.
    quit_told_ = true;
    if (!QAccessible::isActive()) {
        close();
        return;
    }
    QTimer::singleShot(quit_speech_ms, this, [this] { close(); });
}

void TForm1::announce(const std::string& utf8) { spoken_outcome_->tell(QString::fromStdString(utf8)); }

QAccessibleInterface* TForm1::spokenOnly() const { return spoken_outcome_->statusBar(); }

QList<QWidget*> TForm1::readingOrder() const {
    return {Label11, Image1, Label9, BitBtn1, BitBtn3, BitBtn4,
            Label3,  Label4, Label5, Label6,  Label7,  Label8, BitBtn5};
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    // Reached only where no control lies: the margin outside the frame, less the title strip.
    event->accept();
    const QPoint at = event->position().toPoint();
    input_.act([this, at] { exercise().FormMouseDown(at.x(), at.y()); });
}


void TForm1::closeAtOnce() {
    closing_at_once_ = true;
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A close asked during a note waits for the note's end, as a press does.
    if (input_.inWait() && !closing_at_once_) {
        event->ignore();
        input_.act([this] { close(); });
        return;
    }
    // The quit button's close, or this one's second time: saved and told already.
    if (closing_at_once_ || quit_told_) {
        event->accept();
        return;
    }
    // However the window is closed, the exercise is saved as by the quit button; a failed
    // save keeps the window open with its error, as the quit button does.
    if (!exercise().windowClosing()) {
        event->ignore();
        return;
    }
    if (!QAccessible::isActive()) {
        event->accept();
        return;
    }
    // Its words are heard before the window goes, as the quit button's are.
    event->ignore();
    closeWindow();
}

}  // namespace battues

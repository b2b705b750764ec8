#include "app/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "app/board_accessible.h"
#include "app/board_navigation.h"

// The pictures live in a static library, whose resources must be registered by hand.
static void registerPictures() { Q_INIT_RESOURCE(assets); }

namespace battues {

namespace layout {
constexpr int width = 640;
constexpr int height = 480;
const QColor window_colour(193, 210, 255);
const QColor scoreboard_red(255, 0, 0);
const QColor hidden_blue(0, 0, 255);
const QColor hidden_background(210, 255, 234);
const QColor title_background(12, 1, 222);
constexpr int label_font_px = 11;
constexpr int window_font_px = 11;
}  // namespace layout

namespace {

QFont labelFont() {
    QFont font;
    font.setFamilies({"Liberation Sans", "Arial", "DejaVu Sans"});
    font.setPixelSize(layout::label_font_px);
    font.setBold(true);
    return font;
}

QFont windowFont() {
    QFont font;
    font.setFamilies({"Comic Neue", "Comic Sans MS", "DejaVu Sans"});
    font.setPixelSize(layout::window_font_px);
    return font;
}

// A picture button's name for screen readers, and its tooltip: the name and the key that
// does the same.
void describe(QWidget* button, const char* name, const char* key) {
    const QString words = QString::fromUtf8(name);
    button->setToolTip(QString::fromUtf8("%1 (%2)").arg(words, QString::fromUtf8(key)));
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

TForm1::TForm1(TMidi& midi, Clock& clock, const LocaleFormat& locale,
               std::filesystem::path results_file) {
    registerPictures();
    setWindowTitle(QString::fromUtf8(window_title));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowIcon(QIcon(":/icon.png"));
    setFont(windowFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, layout::window_colour);
    setPalette(colours);
    setAutoFillBackground(true);
    // The window itself takes every key; its buttons never take the focus.
    setFocusPolicy(Qt::StrongFocus);
    installBoardAccessibility();
    installWindowAccessibility();
    QAccessible::installActivationObserver(this);

    spoken_outcome_ = std::make_unique<SpokenOutcome>(*this, tell_assistive_);
    exercise_ = std::make_unique<Exercise>(*this, midi, clock, locale, std::move(results_file));
    presentError_ = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(window_title), text,
                        QMessageBox::Ok, this);
        box.exec();
    };
    createControls();
    beat_lights_ = std::make_unique<BeatLights>(this, Image1->geometry(), *Shape1, clock);
    FormCreate();
}

TForm1::~TForm1() { QAccessible::removeActivationObserver(this); }

void TForm1::createControls() {
    const QFont font = labelFont();
    // Creation order is stacking order: a later control lies above an earlier one.
    Label3 = new SurfaceLabel(this, 228, 424, font, layout::scoreboard_red, nullptr);
    Label4 = new SurfaceLabel(this, 228, 440, font, layout::scoreboard_red, nullptr);
    Label1 = new SurfaceLabel(this, 484, 456, font, layout::hidden_blue, &layout::hidden_background);
    Label2 = new SurfaceLabel(this, 568, 384, font, layout::hidden_blue, &layout::hidden_background);
    Label5 = new SurfaceLabel(this, 228, 456, font, layout::scoreboard_red, nullptr);
    Label6 = new SurfaceLabel(this, 404, 424, font, layout::scoreboard_red, nullptr);
    Label7 = new SurfaceLabel(this, 404, 440, font, layout::scoreboard_red, nullptr);
    Label8 = new SurfaceLabel(this, 404, 456, font, layout::scoreboard_red, nullptr);
    Label9 = new SurfaceLabel(this, 32, 423, font, Qt::black, nullptr);
    Bevel3 = new BevelFrame(this, QRect(3, 3, 633, 473), BevelFrame::Style::Lowered);
    Label11 = new SurfaceLabel(this, 218, 1, font, Qt::white, &layout::title_background);
    Image1 = new BoardPicture(this, QRect(10, 17, 617, 405), QPixmap(":/board.png"),
                              [this](int x, int y) { exercise_->FormMouseDown(x, y); });
    Shape1 = new XorHighlight(this, QRect(114, 100, 100, 80));
    BitBtn1 = new GlyphButton(this, QRect(111, 436, 38, 36), QIcon(":/question.png"), {32, 32});
    BitBtn3 = new GlyphButton(this, QRect(64, 436, 38, 36), QIcon(":/stop.png"), {34, 32});
    BitBtn4 = new GlyphButton(this, QRect(16, 436, 38, 36), QIcon(":/speaker.png"), {32, 32});
    BitBtn5 = new GlyphButton(this, QRect(608, 448, 25, 25), quitIcon(), {18, 18});

    // Layout captions; the exercise start replaces the placeholders.
    for (SurfaceLabel* l : {Label3, Label4, Label1, Label2, Label5, Label6, Label7, Label8})
        l->setCaption(l == Label1 ? "Label1" : l == Label2 ? "Label2" : "");
    Label9->setCaption("Label9");
    Label11->setCaption(QString::fromUtf8(window_title));
    describe(BitBtn1, "Nouvelle question", "Espace");
    describe(BitBtn3, "Abandonner", "Échap");
    describe(BitBtn4, "Réécouter", "R");
    describe(BitBtn5, "Quitter", "Ctrl+Q");
    Image1->setAccessibleName(QString::fromUtf8("Tableau des battues"));
    Label1->hide();
    Label2->hide();
    Shape1->hide();
    BitBtn3->hide();

    connect(BitBtn1, &QPushButton::clicked, this, [this] { exercise_->BitBtn1Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { exercise_->BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { exercise_->BitBtn4Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { exercise_->BitBtn5Click(); });
    setTabOrder(BitBtn1, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);
    setTabOrder(BitBtn4, BitBtn5);
}

void TForm1::FormCreate() {
    setFixedHeight(layout::height);
    setFixedWidth(layout::width);
    exercise_->exerciseStart();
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

void TForm1::processMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TForm1::showError(const std::string& utf8) {
    if (presentError_) presentError_(QString::fromStdString(utf8));
}

void TForm1::closeWindow() { close(); }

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
    exercise_->FormMouseDown(at.x(), at.y());
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    event->accept();
    if (isArrowKey(key)) {
        moveFocusFrame(cellAfterArrow(Image1->focusCell(), static_cast<Qt::Key>(key)));
        return;
    }
    // A held key repeats: it must not ask question after question.
    if (event->isAutoRepeat()) return;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Q && modifiers == Qt::ControlModifier) {
        BitBtn5->click();
        return;
    }
    if (modifiers != Qt::NoModifier) return;
    switch (key) {
        case Qt::Key_Space:
            if (BitBtn1->isVisible())
                BitBtn1->click();
            else if (BitBtn4->isVisible())
                BitBtn4->click();
            break;
        case Qt::Key_R:
            if (BitBtn4->isVisible()) BitBtn4->click();
            break;
        case Qt::Key_Escape:
            if (BitBtn3->isVisible()) BitBtn3->click();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: answerWithFocusCell(); break;
        default: event->ignore(); break;
    }
}

void TForm1::answerWithFocusCell() {
    const int cell = Image1->focusCell();
    if (cell != no_focus_cell) Image1->pressCell(cell);
}

void TForm1::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) tellCellFocused();
    });
}

void TForm1::accessibilityActiveChanged(bool active) {
    if (!active) return;
    // Once the bridge that called this has connected (it does so right after).
    QTimer::singleShot(0, this, [this] {
        if (!isActiveWindow()) return;
        QAccessible::State activated;
        activated.active = true;
        QAccessibleStateChangeEvent window_active(this, activated);
        tell_assistive_(window_active);
        QAccessibleEvent window_focused(this, QAccessible::Focus);
        tell_assistive_(window_focused);
        tellCellFocused();
    });
}

void TForm1::moveFocusFrame(int cell) {
    if (cell == Image1->focusCell()) return;
    Image1->setFocusCell(cell);
    tellCellFocused();
}

void TForm1::tellCellFocused() {
    if (QAccessibleInterface* cell = boardCell(*Image1, Image1->focusCell())) {
        QAccessibleEvent focused(cell, QAccessible::Focus);
        tell_assistive_(focused);
    }
}

void TForm1::closeAtOnce() {
    closing_at_once_ = true;
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // However the window is closed, the exercise is saved as by the quit button; a failed
    // save keeps the window open with its error, as the quit button does.
    if (closing_at_once_ || exercise_->windowClosing())
        event->accept();
    else
        event->ignore();
}

}  // namespace battues

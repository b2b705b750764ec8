#include "app/board_accessible.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>
#include <array>

#include "app/board_navigation.h"
#include "app/window_controls.h"
#include "exercise/answer_board.h"
#include "exercise/board_speech.h"
#include "rhythm/metre_catalogue.h"

namespace battues {

namespace {

QAccessibleInterface* boardTable(BoardPicture* board) { return QAccessible::queryAccessibleInterface(board); }

// One cell of the board's table: named after its metre, lying over the cell's press area, at
// its row and column, pressed through its action.
class BoardCellAccessible final : public QAccessibleInterface,
                                  public QAccessibleActionInterface,
                                  public QAccessibleTableCellInterface {
public:
    BoardCellAccessible(BoardPicture* board, int metre)
        : board_(board), metre_(metre), name_(QString::fromStdString(nombattue(metre))) {}

    bool isValid() const override { return board_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return board_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return boardTable(board_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? name_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QRect press_area((metre_ - 1) % board_grid::columns * board_grid::cell_width,
                               (metre_ - 1) / board_grid::columns * board_grid::cell_height,
                               board_grid::highlight_width, board_grid::highlight_height);
        return QRect(board_->mapToGlobal(press_area.topLeft()), press_area.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !board_->isVisible();
        // A drawing the exercise does not ask is heard as unavailable, and the frame skips it.
        state.disabled = !board_->cellAsked(metre_);
        state.focusable = !state.disabled;
        state.focused = board_->focusCell() == metre_;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // Its place in the table, 0-based; one row and one column each, no header, no selection.
    int rowIndex() const override { return boardRowOf(metre_) - 1; }
    int columnIndex() const override { return boardColumnOf(metre_) - 1; }
    int rowExtent() const override { return 1; }
    int columnExtent() const override { return 1; }
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QAccessibleInterface* table() const override { return boardTable(board_); }

    // The press: a click in the middle of the cell, handled at the next message processing as
    // a click made now would be (the caller, often another process, is not kept waiting).
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction()) return;
        const int metre = metre_;
        BoardPicture* board = board_;
        QMetaObject::invokeMethod(board, [board, metre] { board->pressCell(metre); }, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    BoardPicture* board_;
    int metre_;
    QString name_;
};

// The board picture as a table of 5 rows of 6 cells, its children. The cells' interfaces are
// registered with Qt's accessibility cache, which owns them; they are removed with the board's
// interface. Nothing is selected: the focus frame is the focus, not a selection.
class BoardAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit BoardAccessible(BoardPicture* board)
        : QAccessibleWidget(board, QAccessible::Table), board_(board) {}
    ~BoardAccessible() override {
        for (QAccessible::Id id : cell_ids_)
            if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return metre_count; }
    QAccessibleInterface* child(int index) const override { return cell(index); }
    int indexOfChild(const QAccessibleInterface* cell) const override {
        for (int index = 0; index < metre_count; ++index)
            if (child(index) == cell) return index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = board_->mapFromGlobal(QPoint(x, y));
        if (!board_->rect().contains(at)) return nullptr;
        return child(boardCellAt(at.x(), at.y()) - 1);
    }
    QAccessibleInterface* focusChild() const override {
        const int focused = board_->focusCell();
        return focused == no_focus_cell ? nullptr : child(focused - 1);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Description) return QString::fromStdString(boardDescriptionSpeech());
        return QAccessibleWidget::text(kind);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= board_rows || column < 0 || column >= board_columns) return nullptr;
        return cell(row * board_columns + column);
    }
    int rowCount() const override { return board_rows; }
    int columnCount() const override { return board_columns; }
    QString rowDescription(int) const override { return {}; }
    QString columnDescription(int) const override { return {}; }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    BoardCellAccessible* cell(int index) const {
        if (index < 0 || index >= metre_count) return nullptr;
        auto& id = cell_ids_[static_cast<std::size_t>(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new BoardCellAccessible(board_, index + 1));
        return static_cast<BoardCellAccessible*>(QAccessible::accessibleInterface(id));
    }

private:
    BoardPicture* board_;
    mutable std::array<QAccessible::Id, metre_count> cell_ids_{};
};

QAccessibleInterface* boardFactory(const QString&, QObject* object) {
    if (auto* board = dynamic_cast<BoardPicture*>(object)) return new BoardAccessible(board);
    return nullptr;
}

}  // namespace

void installBoardAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&boardFactory);
        return true;
    }();
    (void)installed;
}

QAccessibleInterface* boardCell(BoardPicture& board, int cell) {
    auto* accessible = dynamic_cast<BoardAccessible*>(QAccessible::queryAccessibleInterface(&board));
    return accessible == nullptr ? nullptr : accessible->cell(cell - 1);
}

}  // namespace battues

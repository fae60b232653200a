// The Qt model over a dataset: filtered rows read without moving the dataset,
// row signals that follow inserts, edits, cancels and deletes, display text,
// and a table view that edits a cell of a table in the database.
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/DataSetModel.h"
#include "fw/ui/Messages.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

using namespace fw;
using fw::ui::DataSetModel;

namespace {

// Members are built in declaration order: the folder before the file named in it, the database
// before the transaction and query that point to it; they are destroyed in reverse.
struct ModelFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    Database db{tmp.file(QStringLiteral("model.fdb"))};
    Transaction tr{&db};
    Query q{&db, &tr};
    QStringList log;   // model signals, in order

    void SetUp() override
    {
        testsupport::ensureApp();
        db.createDatabase();
        // The table is created without a transaction argument; the rows then go in through t and
        // are committed together.
        db.executeImmediate(QStringLiteral(
            "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, COD VARCHAR(10), IMPORTO NUMERIC(18,2), "
            "B BLOB, M BLOB SUB_TYPE 1)"));
        Transaction t(&db);
        for (int i = 1; i <= 6; ++i)
        {
            const QString n = QString::number(i);
            // Odd IDs get D and even ones P, giving D1, P2, D3, P4, D5, P6; IMPORTO is the ID
            // followed by 1234.5, so ID 1 holds 11234.5.
            const QString cod = (i % 2 ? QStringLiteral("D") : QStringLiteral("P")) + n;
            db.executeImmediate(QStringLiteral("INSERT INTO A (ID, COD, IMPORTO) VALUES (") + n + QStringLiteral(", '") + cod
                                    + QStringLiteral("', ") + n + QStringLiteral("1234.5)"), &t);
        }
        t.commit();
        // Only the text is set here; each test opens the query itself, some after turning on
        // cachedUpdates.
        q.sql().add(QStringLiteral("SELECT ID, COD, IMPORTO, B, M FROM A ORDER BY ID"));
    }

    // Each model signal is logged as a short text; for dataChanged only the first row of the range
    // is kept.
    void watch(DataSetModel& m)
    {
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] { log << QStringLiteral("reset"); });
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int a, int b) {
            log << QStringLiteral("ins %1-%2").arg(a).arg(b);
        });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int a, int b) {
            log << QStringLiteral("del %1-%2").arg(a).arg(b);
        });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex&) {
            log << QStringLiteral("chg %1").arg(a.row());
        });
    }
    // Table A by ID, open.
    static void apriA(Table& t)
    {
        t.setTableName(QStringLiteral("A"));
        t.orderBy = QStringLiteral("ID");
        t.open();
    }
    static QStringList column(const DataSetModel& m, int col)
    {
        QStringList l;
        // Reads the DisplayRole text of every model row in one column.
        for (int r = 0; r < m.rowCount(); ++r) l << m.data(m.index(r, col), Qt::DisplayRole).toString();
        return l;
    }
};

TEST_F(ModelFixture, FilteredRowsAreReadWithoutMovingTheDataSet)
{
    q.open();
    // Record 4 is current before filtering; the saved index checks that building the model leaves
    // it there.
    q.setRecNo(4);
    int scrolls = 0;
    q.afterScroll += [&](DataSet&) { ++scrolls; };
    q.onFilterRecord = [](DataSet& ds, bool& accept) { accept = ds.fieldByName(QStringLiteral("COD"))->asString().startsWith(QLatin1Char('P')); };
    q.setFiltered(true);
    const int at = q.currentIndex();
    // Counting restarts after setFiltered, so only scrolls caused by the model are counted.
    scrolls = 0;

    DataSetModel m(&q);
    watch(m);
    // Only codes starting with P pass, giving three rows.
    EXPECT_EQ(column(m, 1), (QStringList{"P2", "P4", "P6"}));
    EXPECT_EQ(scrolls, 0) << "building the rows does not scroll the dataset";
    EXPECT_EQ(q.currentIndex(), at);
    EXPECT_EQ(q.state(), DataSetState::Browse);

    // The new handler is set while filtered; turning the filter off and on again gives the two
    // resets the log expects, one for each change.
    q.onFilterRecord = [](DataSet& ds, bool& accept) { accept = ds.fieldByName(QStringLiteral("ID"))->asInteger() > 4; };
    q.setFiltered(false);
    EXPECT_EQ(m.rowCount(), 6);
    q.setFiltered(true);
    EXPECT_EQ(column(m, 1), (QStringList{"D5", "P6"}));
    EXPECT_EQ(log.count(QStringLiteral("reset")), 2) << "one reset per filter change, no re-entry";
    // With the filter back on, the current record is the model's first row, D5.
    EXPECT_EQ(m.rowOfCurrent(), 0);

    // a lookup moves the dataset with controls disabled: one rebuild, still filtered
    log.clear();
    // The lookup finds COD for ID 6 and the model still holds just the two filtered rows.
    EXPECT_EQ(q.lookup(QStringLiteral("ID"), 6, QStringLiteral("COD")).toString(), QStringLiteral("P6"));
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_LE(log.count(QStringLiteral("reset")), 1);
}

TEST_F(ModelFixture, RowSignalsFollowInsertEditCancelAndDelete)
{
    // Edits stay in memory, and fetchAll loads all six rows before the model is built.
    q.cachedUpdates = true;
    q.open();
    q.fetchAll();
    DataSetModel m(&q);
    watch(m);
    Field* cod = q.fieldByName(QStringLiteral("COD"));

    // The appended record is the model's seventh row, index 6, while it is pending; after submit
    // no row is pending, so insertRow is -1.
    q.append();
    EXPECT_EQ(m.rowCount(), 7);
    EXPECT_EQ(m.insertRow(), 6) << "an appended record shows at the end";
    EXPECT_TRUE(m.setData(m.index(6, 1), QStringLiteral("NEW")));
    EXPECT_EQ(m.data(m.index(6, 1), Qt::DisplayRole).toString(), QStringLiteral("NEW"));
    EXPECT_TRUE(m.submit());
    EXPECT_EQ(m.rowCount(), 7);
    EXPECT_EQ(m.insertRow(), -1);
    EXPECT_EQ(m.physicalRow(6), 6);

    // recNo is one-based, so record 3 is model row 2, where the inserted record appears; cancel
    // removes it again, logged as ins 2-2 then del 2-2.
    q.setRecNo(3);
    q.insert();
    EXPECT_EQ(m.insertRow(), 2) << "an inserted record shows before the current one";
    EXPECT_EQ(m.rowOfCurrent(), 2);
    q.cancel();
    EXPECT_EQ(m.rowCount(), 7);

    // Model row 1 is record 2, P2; cancel restores it and leaves the two chg 1 entries in the log.
    EXPECT_TRUE(m.setData(m.index(1, 1), QStringLiteral("EDIT")));
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_EQ(q.recNo(), 2) << "editing a cell makes its record current";
    q.cancel();
    EXPECT_EQ(m.data(m.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("P2"));

    // Record 5 is D5; after the delete P6 takes model row 4 and is current.
    q.setRecNo(5);
    q.deleteRecord();
    EXPECT_EQ(column(m, 1), (QStringList{"D1", "P2", "D3", "P4", "P6", "NEW"}));
    EXPECT_EQ(m.rowOfCurrent(), 4);

    // The append gives ins 6-6, its setData and submit each give chg 6, the insert and cancel give
    // ins 2-2 and del 2-2, the edit and cancel give chg 1 twice, and the delete gives del 4-4.
    EXPECT_EQ(log, (QStringList{"ins 6-6", "chg 6", "chg 6", "ins 2-2", "del 2-2", "chg 1", "chg 1", "del 4-4"}));

    // an edit while filtered that leaves the filter removes just that row
    q.onFilterRecord = [](DataSet& ds, bool& accept) { accept = !ds.fieldByName(QStringLiteral("COD"))->asString().startsWith(QLatin1Char('X')); };
    q.setFiltered(true);
    log.clear();
    q.first();
    q.edit();
    cod->setAsString(QStringLiteral("X1"));
    q.post();
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(log, (QStringList{"chg 0", "del 0-0"}));
}

TEST_F(ModelFixture, DisplayFormatBlobPlaceholderAndFlags)
{
    FormatSettings::resetItalian();
    Transaction t(&db);
    // ID 1 gets a binary blob and a text blob; ID 2 gets a text blob whose two lines are split by
    // CR LF, while its binary blob stays null.
    db.executeImmediate(QStringLiteral("UPDATE A SET B = 'raw', M = 'nota' WHERE ID = 1"), &t);
    db.executeImmediate(QStringLiteral("UPDATE A SET M = 'prima riga' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'seconda' WHERE ID = 2"), &t);
    t.commit();
    q.cachedUpdates = true;   // edits stay in memory: the cells are editable
    q.open();
    // With this format 11234.5 shows as 11.234,50 under Italian separators, while EditRole gives
    // 11234,5 with no grouping or padding.
    q.fieldByName(QStringLiteral("IMPORTO"))->displayFormat = QStringLiteral("#,##0.00");
    q.fieldByName(QStringLiteral("ID"))->readOnly = true;
    DataSetModel m(&q);
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("11.234,50"));
    EXPECT_EQ(m.data(m.index(0, 2), Qt::EditRole).toString(), QStringLiteral("11234,5"));
    EXPECT_EQ(m.data(m.index(0, 3), Qt::DisplayRole).toString(), DataSetModel::blobPlaceholder());
    EXPECT_EQ(m.data(m.index(1, 3), Qt::DisplayRole).toString(), QString()) << "an empty blob shows nothing";
    EXPECT_EQ(m.data(m.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("nota"));
    EXPECT_EQ(m.data(m.index(1, 4), Qt::DisplayRole).toString(), QStringLiteral("prima riga seconda")) << "rows are one line";
    EXPECT_EQ(m.data(m.index(1, 4), Qt::EditRole).toString(), QStringLiteral("prima riga\r\nseconda"));
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable) << "read-only field";
    EXPECT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(0, 3)) & Qt::ItemIsEditable) << "binary blob";
    EXPECT_FALSE(m.data(m.index(99, 1), Qt::DisplayRole).isValid()) << "rows out of range read as nothing";
    EXPECT_FALSE(m.setData(m.index(99, 1), QStringLiteral("x")));

    // a conversion error is reported, the record keeps its value
    fw::ui::MessageRecorder rec;
    // IMPORTO is numeric, so "abc" cannot be converted; the recorder collects the one box that
    // names the value.
    EXPECT_FALSE(m.setData(m.index(0, 2), QStringLiteral("abc")));
    ASSERT_EQ(rec.boxes.size(), 1);
    EXPECT_TRUE(rec.boxes[0].text.contains(QLatin1String("abc")));
    EXPECT_EQ(q.state(), DataSetState::Browse) << "the refused value left no edit behind";
    EXPECT_EQ(m.data(m.index(0, 2), Qt::EditRole).toString(), QStringLiteral("11234,5"));

    // A query that cannot write its changes has no editable cell.
    Query soloLettura(&db, &tr);
    soloLettura.sql().add(QStringLiteral("SELECT ID, COD FROM A ORDER BY ID"));
    soloLettura.open();
    DataSetModel r(&soloLettura);
    EXPECT_FALSE(r.flags(r.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(r.setData(r.index(0, 1), QStringLiteral("x")));
    EXPECT_EQ(soloLettura.state(), DataSetState::Browse);
}

// Amounts show their decimals with thousands separators unless the field
// has its own display format; whole numbers and dates as they are.
TEST_F(ModelFixture, AmountsShowTheirDecimals)
{
    FormatSettings::resetItalian();
    Query a(&db, &tr);
    a.sql().add(QStringLiteral("SELECT CAST(0.8 AS NUMERIC(15,2)), CAST(12 AS NUMERIC(15,4)), CAST(-1234567.5 AS NUMERIC(18,2)),"
                               " CAST(12 AS DOUBLE PRECISION), CAST(0.125 AS DOUBLE PRECISION), CAST(12 AS INTEGER),"
                               " CAST(12 AS NUMERIC(15,2)), DATE '2024-12-28' FROM RDB$DATABASE"));
    a.open();
    // Column 6 is NUMERIC(15,2) 12, which would show 12,00; this format makes it 12,0.
    a.field(6)->displayFormat = QStringLiteral("0.0");
    DataSetModel m(&a);
    QStringList testi;
    for (int c = 0; c < m.columnCount(); ++c) testi << m.data(m.index(0, c), Qt::DisplayRole).toString();
    // A double column shows two decimals, so 0.125 becomes 0,13 by rounding half away from zero;
    // the integer shows no decimals and the date shows day, month and year.
    EXPECT_EQ(testi, (QStringList{"0,80", "12,0000", "-1.234.567,50", "12,00", "0,13", "12", "12,0", "28/12/2024"}));
    EXPECT_EQ(m.data(m.index(0, 0), Qt::EditRole).toString(), QStringLiteral("0,8")) << "edited as typed";
}

// Exact columns show every digit they hold, with or without a display
// format: a double on the way would change the 16th digit and after. A
// double rounds on its 15 significant digits, half away from zero, as the
// answer view and the prints do (2.675 is 2,68, not 2,67).
TEST_F(ModelFixture, FiguresRoundOnTheirOwnDigits)
{
    FormatSettings::resetItalian();
    const struct {
        const char* valore;     // SQL literal
        const char* formato;    // the field's display format, "" for none
        const char* atteso;
    } casi[] = {
        {"CAST(9999999999999999.99 AS NUMERIC(18,2))", "", "9.999.999.999.999.999,99"},
        {"CAST(1234567890123456.78 AS NUMERIC(18,2))", "", "1.234.567.890.123.456,78"},
        {"CAST(12345678901234.5678 AS NUMERIC(18,4))", "", "12.345.678.901.234,5678"},
        {"CAST(-123456789012.3449 AS NUMERIC(18,4))", "", "-123.456.789.012,3449"},
        {"CAST(12345678901234.5650 AS NUMERIC(18,4))", "#,##0.00", "12.345.678.901.234,57"},
        {"CAST(1234567890123.4999 AS NUMERIC(18,4))", "#,##0", "1.234.567.890.123"},
        {"CAST(9999999999999999.99 AS NUMERIC(18,2))", "0.00", "9999999999999999,99"},
        {"CAST(9007199254740993 AS BIGINT)", "#,##0", "9.007.199.254.740.993"},
        {"CAST(-9007199254740993 AS BIGINT)", "0.00", "-9007199254740993,00"},
        {"CAST(2.675 AS NUMERIC(18,3))", "#,##0.00", "2,68"},
        {"CAST(2.675 AS DOUBLE PRECISION)", "", "2,68"},
        {"CAST(-1.005 AS DOUBLE PRECISION)", "#,##0.00", "-1,01"},
        {"CAST(10.075 AS DOUBLE PRECISION)", "0.00", "10,08"},
        {"CAST(-0.001 AS DOUBLE PRECISION)", "", "0,00"},
    };
    // Each case gets its own query and model; with 2.675 in NUMERIC(18,3) and format #,##0.00 the
    // third decimal 5 rounds up, giving 2,68.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.valore);
        Query a(&db, &tr);
        a.sql().add(QStringLiteral("SELECT ") + QString::fromLatin1(c.valore) + QStringLiteral(" FROM RDB$DATABASE"));
        a.open();
        a.field(0)->displayFormat = QString::fromLatin1(c.formato);
        DataSetModel m(&a);
        EXPECT_EQ(m.data(m.index(0, 0), Qt::DisplayRole).toString().toStdString(), c.atteso);
        // The field's own display text is checked only when a format is given.
        if (*c.formato) {
            EXPECT_EQ(a.field(0)->displayText().toStdString(), c.atteso) << "the field's own display text";
        }
    }
}

TEST_F(ModelFixture, TableViewEditsACellIntoTheDatabase)
{
    Table t(&db, &tr);
    apriA(t);
    DataSetModel m(&t);
    QTableView view;
    view.setModel(&m);
    view.resize(600, 300);
    view.show();

    // The table is ordered by ID, so model row 2 is ID 3, which the final check reads back.
    const QModelIndex cell = m.index(2, m.columnOf(t.fieldByName(QStringLiteral("COD"))));
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* editor = view.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("CAMBIATO"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return ends the edit, the view submits to the model, and processing events lets that finish.
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();

    EXPECT_EQ(t.state(), DataSetState::Browse) << "the view's submit posts the edit";
    // The check query shares tr, so it sees the posted change without a commit.
    Query check(&db, &tr);
    check.sql().add(QStringLiteral("SELECT COD FROM A WHERE ID = 3"));
    check.open();
    EXPECT_EQ(check.field(0)->asString(), QStringLiteral("CAMBIATO"));
}

// A post the database refuses keeps the record with what was typed and is
// told once per gesture; a handler's silent stop keeps it and tells nothing.
TEST_F(ModelFixture, RefusedPostKeepsTheRecordAndIsToldOnce)
{
    Table t(&db, &tr);
    apriA(t);
    DataSetModel m(&t);
    fw::ui::MessageRecorder rec;
    const int id = m.columnOf(t.fieldByName(QStringLiteral("ID")));
    // Row 1 is ID 2; setting it to 1 duplicates ID 1's key, so the post is refused.
    EXPECT_TRUE(m.setData(m.index(1, id), QStringLiteral("1")));
    EXPECT_FALSE(m.submit());
    // The second submit and the move are part of the same gesture, so only one box is shown and
    // the record stays in Edit with 1 typed.
    EXPECT_FALSE(m.submit()) << "the same gesture";
    EXPECT_FALSE(m.moveToRow(3));
    ASSERT_EQ(rec.boxes.size(), 1);
    EXPECT_TRUE(rec.boxes[0].text.startsWith(QStringLiteral("Esiste già una riga con questa chiave\n")));
    EXPECT_EQ(t.state(), DataSetState::Edit);
    EXPECT_EQ(m.data(m.index(1, id), Qt::DisplayRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(m.rowOfCurrent(), 1);

    // Running pending events starts a new gesture, so the next refusal shows a second box.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.moveToRow(3)) << "a new gesture";
    EXPECT_EQ(rec.boxes.size(), 2);

    // A beforePost handler throwing AbortError makes submit fail with no box; revert then cancels
    // the edit and the row reads 2 again.
    t.beforePost += [](DataSet&) { throw AbortError(); };
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.submit());
    EXPECT_EQ(rec.boxes.size(), 2) << "a silent stop";
    EXPECT_EQ(t.state(), DataSetState::Edit);
    m.revert();
    EXPECT_EQ(m.data(m.index(1, id), Qt::DisplayRole).toString(), QStringLiteral("2"));
}

TEST_F(ModelFixture, UnmodifiedInsertIsDroppedModifiedOnePosted)
{
    Table t(&db, &tr);
    apriA(t);
    auto count = [&] {
        Query c(&db, &tr);
        c.sql().add(QStringLiteral("SELECT COUNT(*) FROM A"));
        c.open();
        return c.field(0)->asInteger();
    };
    int newRecords = 0;
    t.onNewRecord += [&](DataSet&) { ++newRecords; };
    // Leaving the untouched appended record drops it, so the row count and the stored count both
    // stay at 6.
    t.append();
    t.first();
    EXPECT_EQ(t.state(), DataSetState::Browse);
    EXPECT_EQ(count(), 6) << "nothing was written for the untouched record";
    EXPECT_EQ(t.recordCount(), 6);

    // Assigning with = replaces the counting handler, so newRecords stays 1 through the later
    // appends.
    t.onNewRecord = [](DataSet& ds) { ds.fieldByName(QStringLiteral("COD"))->setAsString(QStringLiteral("DEF")); };
    t.append();
    t.first();
    EXPECT_EQ(count(), 6) << "default values alone do not post";

    t.append();
    t.fieldByName(QStringLiteral("ID"))->setAsInteger(7);
    // Setting ID modifies the record, so moving to the last posts it; the count becomes 7, and COD
    // keeps the DEF the handler set.
    t.last();
    EXPECT_EQ(count(), 7);
    EXPECT_EQ(t.fieldByName(QStringLiteral("COD"))->asString(), QStringLiteral("DEF"));
    EXPECT_EQ(newRecords, 1);
}

} // namespace

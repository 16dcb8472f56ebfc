// The 1-based list of the process-wide tables: bounds, append, replace by copy, free.

#include "test_support.h"

#include "app/globals.h"
#include "platform/list.h"

#include <QTest>

// Exercises List and TextList directly, then frees the global tables built from them. An index
// outside the list ends the program, which under test surfaces as a testing::FatalExit that the
// test catches and inspects for its exit code and box text. The bounds tests are table-driven, and
// the other slots build their own lists. Only the last slot touches shared state, so it calls
// InitGlobals before filling the tables and FreeGlobals after.
class tst_List : public testing::ProgramTest {
    Q_OBJECT
public:
    tst_List()
        : ProgramTest(testing::Start::Nothing)
    {
    }

private slots:
    void readOutOfRange_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        // Code 1 means above the count (here 1 > 0), code 4 means below 1, whatever the size.
        QTest::newRow("empty, 1") << 0 << 1 << 1;
        QTest::newRow("empty, 0") << 0 << 0 << 4;
        QTest::newRow("empty, -1") << 0 << -1 << 4;
        QTest::newRow("six, 7") << 6 << 7 << 1;
        QTest::newRow("six, 0") << 6 << 0 << 4;
        // Subtracting 1 from this value would overflow an int, so the lower bound has to be tested
        // on the index as given.
        QTest::newRow("six, most negative") << 6 << std::numeric_limits<int>::min() << 4;
    }
    void readOutOfRange()
    {
        QFETCH(int, size);
        QFETCH(int, index);
        QFETCH(int, code);
        List<UnitRef> list;
        for (int i = 0; i < size; ++i)
            list.append(UnitRef { 1, UnitId(i) });
        try {
            list.at(index);
            QFAIL("an index out of range did not end the program");
        } catch (const testing::FatalExit& exit) {
            QCOMPARE(exit.code, -1);
            // The trailing line break is part of the match, so code 1 is not mistaken for 10.
            QVERIFY(exit.text.contains(QStringLiteral("错误代码：%1\r\n").arg(code)));
        }
    }

    void boxTextOfIndexBelowOne()
    {
        List<UnitRef> list;
        try {
            list.at(0);
            QFAIL("no fatal error");
        } catch (const testing::FatalExit& exit) {
            QCOMPARE(exit.text,
                QStringLiteral("运行时出错!\r\n\r\n错误代码：4\r\n\r\n错误信息：数组成员引用下标必须大于等于1\r\n"));
        }
    }

    void appendKeepsOrder()
    {
        List<UnitRef> list;
        for (UnitId i = 1; i <= 6; ++i) {
            list.append(UnitRef { 7, i });
            QCOMPARE(list.count(), int(i));
        }
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(list.at(i), (UnitRef { 7, UnitId(i) }));
    }

    void replaceByCopyMakesTextsOfTheirOwn()
    {
        const std::vector<std::optional<Text>> constants { "甲", std::nullopt, "英文签", "英文签" };
        TextList list;
        list.append(Text("old"));
        list.replaceByCopy(constants);
        // Four, not five: the earlier "old" element is replaced rather than kept in front.
        QCOMPARE(list.count(), 4);
        QCOMPARE(list.at(1), std::optional<Text>("甲"));
        QVERIFY(!list.at(2).has_value());
        QCOMPARE(list.at(3), list.at(4));
        // Each element is a text of its own, not the constant and not its neighbour.
        QVERIFY(list.at(3)->data() != list.at(4)->data());
        // List position 3 was copied from constants[2], since the vector counts from 0.
        QVERIFY(list.at(3)->data() != constants[2]->data());
    }

    void freeGlobalsSkipsAbsentTexts()
    {
        InitGlobals();
        // The absent entry sits between two texts, so freeing has to carry on past it to reach
        // "c".
        styleNames.replaceByCopy({ "a", std::nullopt, "c" });
        fontFaces.replaceByCopy({ std::nullopt });
        panels.append(UnitRef { 1, 2 });
        FreeGlobals();
        QCOMPARE(styleNames.count(), 0);
        QCOMPARE(fontFaces.count(), 0);
        QCOMPARE(panels.count(), 0);
    }
};

MOJI_TEST_MAIN(tst_List)
#include "tst_list.moc"

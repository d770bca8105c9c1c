#include "channels/channel_value.h"
#include "replies.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using vantrel::channels::ChannelValue;

Q_DECLARE_METATYPE(ChannelValue)
Q_DECLARE_METATYPE(std::optional<std::int64_t>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QString kindOf(const ChannelValue& value) {
  QStringList kinds;
  if (value.isNull()) kinds << "null";
  if (value.isBool()) kinds << "bool";
  if (value.isInt()) kinds << "int";
  if (value.isDouble()) kinds << "double";
  if (value.isString()) kinds << "string";
  if (value.isList()) kinds << "list";
  if (value.isMap()) kinds << "map";
  return kinds.join('+');
}

// The kind of payload the input stream carries, nested one level deeper to reach the recursive parts.
ChannelValue nestedSample() {
  return ChannelValue::Map{{"counts", ChannelValue::Map{{"keyboardStrokes", 3}, {"mouseClicks", 1}}},
                           {"files", ChannelValue::List{"a.png", "b.png"}}};
}

}  // namespace

class ChannelValueTest : public QObject {
  Q_OBJECT

 private slots:
  // C++ turns pointers and small integers into bool all too readily; every literal must land in its own kind.
  void constructionPicksTheKind_data() {
    QTest::addColumn<ChannelValue>("value");
    QTest::addColumn<QString>("kind");
    QTest::newRow("default") << ChannelValue() << "null";
    QTest::newRow("nullptr") << ChannelValue(nullptr) << "null";
    QTest::newRow("true") << ChannelValue(true) << "bool";
    QTest::newRow("int 0") << ChannelValue(0) << "int";
    QTest::newRow("int 1") << ChannelValue(1) << "int";
    QTest::newRow("uint8") << ChannelValue(std::uint8_t{200}) << "int";
    QTest::newRow("int64 max") << ChannelValue(std::numeric_limits<std::int64_t>::max()) << "int";
    QTest::newRow("double") << ChannelValue(1.5) << "double";
    QTest::newRow("float") << ChannelValue(1.5f) << "double";
    QTest::newRow("literal") << ChannelValue("path") << "string";
    QTest::newRow("empty literal") << ChannelValue("") << "string";
    QTest::newRow("std::string") << ChannelValue(std::string("path")) << "string";
    QTest::newRow("string_view") << ChannelValue(std::string_view("path")) << "string";
    QTest::newRow("list of literals") << ChannelValue(ChannelValue::List{"a", "b"}) << "list";
    QTest::newRow("map") << ChannelValue(ChannelValue::Map{{"path", "x"}}) << "map";
  }
  void constructionPicksTheKind() {
    QFETCH(ChannelValue, value);
    QFETCH(QString, kind);
    QCOMPARE(kindOf(value), kind);
  }

  void numberReaders_data() {
    using Int = std::optional<std::int64_t>;
    using Number = std::optional<double>;
    QTest::addColumn<ChannelValue>("value");
    QTest::addColumn<Int>("asInt");
    QTest::addColumn<Number>("asNumber");
    QTest::addColumn<Int>("truncated");
    constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
    QTest::newRow("int") << ChannelValue(7) << Int(7) << Number(7.0) << Int(7);
    QTest::newRow("negative int") << ChannelValue(-3) << Int(-3) << Number(-3.0) << Int(-3);
    QTest::newRow("int64 min") << ChannelValue(int64Min) << Int(int64Min) << Number(-9223372036854775808.0)
                               << Int(int64Min);
    QTest::newRow("fraction") << ChannelValue(2.9) << Int() << Number(2.9) << Int(2);
    QTest::newRow("negative fraction") << ChannelValue(-2.9) << Int() << Number(-2.9) << Int(-2);
    QTest::newRow("-2^63 as double") << ChannelValue(-9223372036854775808.0) << Int() << Number(-9223372036854775808.0)
                                     << Int(int64Min);
    QTest::newRow("2^63 as double") << ChannelValue(9223372036854775808.0) << Int() << Number(9223372036854775808.0)
                                    << Int();
    QTest::newRow("huge") << ChannelValue(1e300) << Int() << Number(1e300) << Int();
    QTest::newRow("infinity") << ChannelValue(std::numeric_limits<double>::infinity()) << Int()
                              << Number(std::numeric_limits<double>::infinity()) << Int();
    QTest::newRow("numeric text") << ChannelValue("3") << Int() << Number() << Int();
    QTest::newRow("bool") << ChannelValue(true) << Int() << Number() << Int();
    QTest::newRow("null") << ChannelValue() << Int() << Number() << Int();
  }
  void numberReaders() {
    using Int = std::optional<std::int64_t>;
    using Number = std::optional<double>;
    QFETCH(ChannelValue, value);
    QFETCH(Int, asInt);
    QFETCH(Number, asNumber);
    QFETCH(Int, truncated);
    QCOMPARE(value.toInt(), asInt);
    QCOMPARE(value.toNumber(), asNumber);
    QCOMPARE(value.toTruncatedInt(), truncated);
  }

  void notANumberTruncatesToNothing() {
    const ChannelValue nan(std::numeric_limits<double>::quiet_NaN());
    QVERIFY(std::isnan(*nan.toNumber()));
    QCOMPARE(nan.toTruncatedInt(), std::optional<std::int64_t>());
  }

  void otherReadersRefuseOtherKinds() {
    const ChannelValue text("true");
    QCOMPARE(text.toBool(), std::optional<bool>());
    QCOMPARE(*text.asString(), std::string("true"));
    QVERIFY(!text.asList() && !text.asMap());

    const ChannelValue sample = nestedSample();
    QVERIFY(!sample.asString() && !sample.asList());
    QCOMPARE(sample.asMap()->size(), std::size_t(2));
    QCOMPARE(ChannelValue(false).toBool(), std::optional<bool>(false));
  }

  void findLooksUpMapEntries() {
    const ChannelValue sample = nestedSample();
    QVERIFY(sample.find("counts"));
    QCOMPARE(sample.find("counts")->find("keyboardStrokes")->toInt(), std::optional<std::int64_t>(3));
    QCOMPARE(sample.find("files")->asList()->at(1), ChannelValue("b.png"));
    QVERIFY(!sample.find("mouseScrolls"));
    QVERIFY(!sample.find("counts")->find("mouseScrolls"));
    QVERIFY(!sample.find("files")->find("0"));  // a list has no keys
    QVERIFY(!ChannelValue().find("counts"));
  }

  void equality_data() {
    QTest::addColumn<ChannelValue>("a");
    QTest::addColumn<ChannelValue>("b");
    QTest::addColumn<bool>("equal");
    const ChannelValue sample = nestedSample();
    ChannelValue changedDeepInside =
        ChannelValue::Map{{"counts", ChannelValue::Map{{"keyboardStrokes", 3}, {"mouseClicks", 2}}},
                          {"files", ChannelValue::List{"a.png", "b.png"}}};
    QTest::newRow("same nested value") << sample << nestedSample() << true;
    QTest::newRow("one nested count differs") << sample << changedDeepInside << false;
    QTest::newRow("int and double of the same number") << ChannelValue(1) << ChannelValue(1.0) << false;
    QTest::newRow("true and 1") << ChannelValue(true) << ChannelValue(1) << false;
    QTest::newRow("null and empty text") << ChannelValue() << ChannelValue("") << false;
    QTest::newRow("empty list and empty map")
        << ChannelValue(ChannelValue::List{}) << ChannelValue(ChannelValue::Map{}) << false;
    QTest::newRow("list order matters") << ChannelValue(ChannelValue::List{1, 2})
                                        << ChannelValue(ChannelValue::List{2, 1}) << false;
    QTest::newRow("map key differs") << ChannelValue(ChannelValue::Map{{"path", "x"}})
                                     << ChannelValue(ChannelValue::Map{{"Path", "x"}}) << false;
  }
  void equality() {
    QFETCH(ChannelValue, a);
    QFETCH(ChannelValue, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    QCOMPARE(a != b, !equal);
  }

  void describe_data() {
    QTest::addColumn<ChannelValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << ChannelValue() << "null";
    QTest::newRow("int") << ChannelValue(-42) << "-42";
    QTest::newRow("whole double keeps its fraction") << ChannelValue(1.0) << "1.0";
    QTest::newRow("double") << ChannelValue(0.25) << "0.25";
    QTest::newRow("quotes, backslash, control")
        << ChannelValue("C:\\shots\\\"a\"\n\x01") << "\"C:\\\\shots\\\\\\\"a\\\"\\n\\u0001\"";
    QTest::newRow("nested")
        << nestedSample()
        << "{\"counts\": {\"keyboardStrokes\": 3, \"mouseClicks\": 1}, \"files\": [\"a.png\", \"b.png\"]}";
  }
  void describe() {
    QFETCH(ChannelValue, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(value.describe()), text);
  }
};

QTEST_APPLESS_MAIN(ChannelValueTest)
#include "test_channel_value.moc"

#include "core/json_fields.h"

#include <QTest>

using vantrel::Json;
using vantrel::JsonFields;
using vantrel::JsonReadError;

class TestJsonFields : public QObject {
  Q_OBJECT

 private slots:
  void integers_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("integer") << R"({"n": 42})" << qint64(42) << false;
    QTest::newRow("fraction truncated") << R"({"n": 12.9})" << qint64(12) << false;
    QTest::newRow("negative toward zero") << R"({"n": -12.9})" << qint64(-12) << false;
    QTest::newRow("absent gives default") << R"({})" << qint64(7) << false;
    QTest::newRow("null gives default") << R"({"n": null})" << qint64(7) << false;
    QTest::newRow("string fails") << R"({"n": "10"})" << qint64(0) << true;
    QTest::newRow("boolean fails") << R"({"n": true})" << qint64(0) << true;
    QTest::newRow("huge fails") << R"({"n": 1e300})" << qint64(0) << true;
    QTest::newRow("beyond 64 bits fails") << R"({"n": 18446744073709551615})" << qint64(0) << true;
    QTest::newRow("largest integer") << R"({"n": 9223372036854775807})" << qint64(9223372036854775807) << false;
  }

  void integers() {
    QFETCH(QString, json);
    QFETCH(qint64, expected);
    QFETCH(bool, fails);
    const Json object = JsonFields::parseObject(json.toUtf8());
    if (fails) {
      QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonFields::integer(object, "n", 7));
    } else {
      QCOMPARE(JsonFields::integer(object, "n", 7), expected);
    }
  }

  void wrongTypesFailTheRead_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("number for string") << R"({"s": 42, "b": true, "a": [], "o": {}, "d": "2025-01-01"})";
    QTest::newRow("string for boolean") << R"({"s": "x", "b": "true", "a": [], "o": {}, "d": "2025-01-01"})";
    QTest::newRow("object for array") << R"({"s": "x", "b": true, "a": {}, "o": {}, "d": "2025-01-01"})";
    QTest::newRow("array for object") << R"({"s": "x", "b": true, "a": [], "o": [], "d": "2025-01-01"})";
    QTest::newRow("number for date") << R"({"s": "x", "b": true, "a": [], "o": {}, "d": 5})";
  }

  void wrongTypesFailTheRead() {
    QFETCH(QString, json);
    const Json object = JsonFields::parseObject(json.toUtf8());
    QVERIFY_THROWS_EXCEPTION(JsonReadError, {
      JsonFields::optionalString(object, "s");
      JsonFields::optionalBoolean(object, "b");
      JsonFields::optionalArray(object, "a");
      JsonFields::optionalObject(object, "o");
      JsonFields::dateTimeLenient(object, "d", QDateTime());
    });
  }

  void dateTimes() {
    const QDateTime fallback = QDateTime::fromMSecsSinceEpoch(1000);
    const Json object = JsonFields::parseObject(R"({"good": "2025-03-07T11:00:01.005Z", "bad": "soon"})");
    QCOMPARE(JsonFields::dateTimeLenient(object, "bad", fallback), fallback);
    QCOMPARE(JsonFields::dateTimeLenient(object, "absent", fallback), fallback);
    QVERIFY(JsonFields::optionalDateTimeStrict(object, "good"));
    QVERIFY(!JsonFields::optionalDateTimeStrict(object, "absent"));
    QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonFields::optionalDateTimeStrict(object, "bad"));
  }

  void decoding_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isObject");
    QTest::newRow("object") << QByteArray(R"({"a": 1})") << true;
    QTest::newRow("array") << QByteArray("[1]") << false;
    QTest::newRow("not json") << QByteArray("<html>") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("invalid utf-8") << QByteArray("{\"a\": \"\xff\xfe\"}") << false;
    QTest::newRow("64 levels") << QByteArray("{\"a\":") + QByteArray(63, '[') + QByteArray(63, ']') + "}" << true;
    QTest::newRow("65 levels") << QByteArray("{\"a\":") + QByteArray(64, '[') + QByteArray(64, ']') + "}" << false;
    QTest::newRow("tens of thousands deep") << QByteArray(50000, '[') + QByteArray(50000, ']') << false;
    QTest::newRow("deep and unclosed") << QByteArray("{\"a\":") + QByteArray(30000000, '{') << false;
  }

  void decoding() {
    QFETCH(QByteArray, text);
    QFETCH(bool, isObject);
    if (isObject) {
      QVERIFY(JsonFields::parseObject(text).is_object());
    } else {
      QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonFields::parseObject(text));
    }
  }

  // The library's error quotes the text around the fault; a body's token must never reach a log that way.
  void parseErrorsNeverQuoteTheText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("stray byte after an object") << QByteArray(R"({"accessToken":"SECRET-abc"}x)");
    QTest::newRow("cut inside a string") << QByteArray("{\"accessToken\":\"SECRET-abc");
    QTest::newRow("control byte in a string") << QByteArray("{\"refreshToken\":\"SECRET-abc\x01\"}");
    QTest::newRow("bad literal") << QByteArray("SECRET-abc");
    QTest::newRow("bad escape") << QByteArray(R"({"a":"SECRET-abc\q"})");
  }

  void parseErrorsNeverQuoteTheText() {
    QFETCH(QByteArray, text);
    try {
      JsonFields::parse(text);
      QFAIL("parsed");
    } catch (const JsonReadError& error) {
      QVERIFY2(!QByteArray(error.what()).contains("SECRET"), error.what());
      QVERIFY2(QByteArray(error.what()).contains("parse error"), error.what());
    }
  }

  void textForm() {
    QCOMPARE(JsonFields::textForm(Json("plain")), QStringLiteral("plain"));
    QCOMPARE(JsonFields::textForm(Json(12)), QStringLiteral("12"));
    QCOMPARE(JsonFields::textForm(Json{{"a", true}}), QStringLiteral(R"({"a":true})"));
  }
};

QTEST_GUILESS_MAIN(TestJsonFields)
#include "test_json_fields.moc"

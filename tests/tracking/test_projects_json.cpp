#include "json_text.h"
#include "tracking/project.h"

#include <QTest>

using vantrel::Json;
using vantrel::JsonReadError;
using vantrel::Project;
using vantrel::ProjectList;
using vantrel::ProjectListEnvelope;

using vantrel::test::dumped;
using vantrel::test::parsed;

namespace {

const QByteArray kEmptyProject =
    R"({"id":null,"name":null,"description":null,"status":null,"todayHours":null,"todayHoursFormatted":null,)"
    R"("weekHours":null,"weekHoursFormatted":null,"productivityPercent":null})";

const QByteArray kFullProject =
    R"({"id":"p-1","name":"Atlas","description":"Client portal","status":"active","todayHours":3,)"
    R"("todayHoursFormatted":"3h 0m","weekHours":12.75,"weekHoursFormatted":"12h 45m","productivityPercent":87.5})";

const QByteArray kOtherProject = R"({"id":"p-2","name":"Borealis","description":null,"status":null,)"
                                 R"("todayHours":0,"todayHoursFormatted":null,"weekHours":null,)"
                                 R"("weekHoursFormatted":null,"productivityPercent":null})";

// kEmptyProject with the three figures set.
QByteArray withFigures(const char* today, const char* week, const char* productivity) {
  Json object = parsed(kEmptyProject);
  object["todayHours"] = parsed(today);
  object["weekHours"] = parsed(week);
  object["productivityPercent"] = parsed(productivity);
  return dumped(object);
}

template <class Read>
void checkRefused(Read read) {
  try {
    read();
    QFAIL("read a value of the wrong shape");
  } catch (const JsonReadError&) {
  }
}

}  // namespace

class TestProjectsJson : public QObject {
  Q_OBJECT

 private slots:
  // Each row: what is read and the exact text it is written as; the written text must read back to itself.
  void project_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("every member") << kFullProject << kFullProject;
    QTest::newRow("empty object") << QByteArray("{}") << kEmptyProject;
    QTest::newRow("nulls") << kEmptyProject << kEmptyProject;
    QTest::newRow("whole figures stay whole") << withFigures("0", "40", "100") << withFigures("0", "40", "100");
    QTest::newRow("fractions kept exactly")
        << withFigures("2.5", "0.1", "33.333333333333336") << withFigures("2.5", "0.1", "33.333333333333336");
    QTest::newRow("negative figures") << withFigures("-1.5", "-2", "-0.25") << withFigures("-1.5", "-2", "-0.25");
    QTest::newRow("whole fraction written whole") << withFigures("3.0", "1e2", "0.0") << withFigures("3", "100", "0");
    QTest::newRow("beyond exact integers stays a fraction")
        << withFigures("1e+16", "1e+300", "-1e+16") << withFigures("1e+16", "1e+300", "-1e+16");
    QTest::newRow("members out of order, unknown ones dropped")
        << QByteArray(R"({"productivityPercent":87.5,"weekHoursFormatted":"12h 45m","weekHours":12.75,"extra":[1],)"
                      R"("todayHoursFormatted":"3h 0m","todayHours":3,"status":"active",)"
                      R"("description":"Client portal","name":"Atlas","id":"p-1"})")
        << kFullProject;
  }

  void project() {
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, written);
    const Project project = Project::fromJson(parsed(document));
    QCOMPARE(dumped(project.toJson()), written);
    const Project back = Project::fromJson(parsed(written));
    QVERIFY(back == project);
  }

  void fullProjectMembers() {
    const Project project = Project::fromJson(parsed(kFullProject));
    QCOMPARE(project.id, QStringLiteral("p-1"));
    QCOMPARE(project.description, QStringLiteral("Client portal"));
    QCOMPARE(project.todayHours, 3.0);
    QCOMPARE(project.weekHours, 12.75);
    QCOMPARE(project.weekHoursFormatted, QStringLiteral("12h 45m"));
    QCOMPARE(project.productivityPercent, 87.5);
  }

  void projectWrongTypes_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("not an object") << QByteArray("[]");
    QTest::newRow("text") << QByteArray(R"("p-1")");
    QTest::newRow("id a number") << QByteArray(R"({"id":42})");
    QTest::newRow("name a boolean") << QByteArray(R"({"name":true})");
    QTest::newRow("description a list") << QByteArray(R"({"description":["a"]})");
    QTest::newRow("status an object") << QByteArray(R"({"status":{}})");
    QTest::newRow("hours as text") << QByteArray(R"({"todayHours":"3"})");
    QTest::newRow("formatted hours a number") << QByteArray(R"({"todayHoursFormatted":3})");
    QTest::newRow("week hours a boolean") << QByteArray(R"({"weekHours":true})");
    QTest::newRow("productivity as text") << QByteArray(R"({"productivityPercent":"87%"})");
  }

  void projectWrongTypes() {
    QFETCH(QByteArray, document);
    checkRefused([&] { Project::fromJson(parsed(document)); });
  }

  // Each row: the "data" of the projects answer and the list read from it, in the cache's form.
  void projectList_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("projects");
    QTest::newRow("no projects member") << QByteArray("{}") << QByteArray("[]");
    QTest::newRow("null projects") << QByteArray(R"({"projects":null})") << QByteArray("[]");
    QTest::newRow("empty list") << QByteArray(R"({"projects":[]})") << QByteArray("[]");
    QTest::newRow("order kept") << QByteArray(R"({"projects":[)" + kOtherProject + "," + kFullProject + "]}")
                                << QByteArray("[" + kOtherProject + "," + kFullProject + "]");
  }

  void projectList() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, projects);
    const ProjectList list = ProjectList::fromJson(parsed(data));
    QCOMPARE(dumped(vantrel::projectsToJson(list.projects)), projects);
    QVERIFY(vantrel::projectsFromJson(parsed(projects)) == list.projects);
  }

  void projectListRefused_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("data not an object") << QByteArray(R"([])");
    QTest::newRow("projects an object") << QByteArray(R"({"projects":{"id":"p-1"}})");
    QTest::newRow("projects as text") << QByteArray(R"({"projects":"p-1"})");
    QTest::newRow("a number among them") << QByteArray(R"({"projects":[{"id":"p-1"},1]})");
    QTest::newRow("a null among them") << QByteArray(R"({"projects":[null]})");
    QTest::newRow("a list among them") << QByteArray(R"({"projects":[[]]})");
    QTest::newRow("a member of the wrong type") << QByteArray(R"({"projects":[{"id":"p-1"},{"id":42}]})");
  }

  void projectListRefused() {
    QFETCH(QByteArray, data);
    checkRefused([&] { ProjectList::fromJson(parsed(data)); });
  }

  void cacheFormRefused_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("an object") << QByteArray(R"({"projects":[]})");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("text") << QByteArray(R"("[]")");
    QTest::newRow("a number among them") << QByteArray(R"([1])");
    QTest::newRow("a member of the wrong type") << QByteArray(R"([{"weekHours":"12"}])");
  }

  void cacheFormRefused() {
    QFETCH(QByteArray, value);
    checkRefused([&] { vantrel::projectsFromJson(parsed(value)); });
  }

  void projectsAnswer() {
    const ProjectListEnvelope envelope =
        ProjectListEnvelope::parse(QString::fromUtf8(R"({"success":true,"data":{"projects":[)" + kFullProject + "," +
                                                     kOtherProject + R"(]},"timestamp":"2026-03-02T08:00:00.000Z"})"),
                                   &ProjectList::fromJson);
    QVERIFY(envelope.data);
    QCOMPARE(envelope.data->projects.size(), 2);
    QCOMPARE(envelope.data->projects[0].name, QStringLiteral("Atlas"));
    QCOMPARE(envelope.data->projects[1].todayHours, 0.0);
  }
};

QTEST_GUILESS_MAIN(TestProjectsJson)
#include "test_projects_json.moc"

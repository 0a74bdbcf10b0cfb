#include "app/minutes_fixture.h"

#include "model/treemodel.h"
#include "service/meeting_minutes_service.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>

#include <functional>
#include <utility>
#include <vector>

using mardusk::velorin::model::treemodel;
using mardusk::velorin::service::meeting_minutes_service;

namespace {

class MinutesModelTest : public VLTest::MinutesTest {
protected:
    void SetUp() override {
        MinutesTest::SetUp();
        m_model = std::make_unique<treemodel>(m_service, nullptr);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override {
        m_tester.reset();
        m_model.reset();
        MinutesTest::TearDown();
    }

    QModelIndex at(std::initializer_list<int> rows) const {
        QModelIndex index;
        for (int row : rows) index = m_model->index(row, 0, index);
        return index;
    }
    QString name(std::initializer_list<int> rows) const { return at(rows).data().toString(); }
    // The outline as "name(child,child)" texts, for comparing whole trees.
    QString outline() const { return VLTest::outline_of(*m_model); }
    static QJsonObject topic(const char* id, QJsonArray subs = {}) {
        return {{"nodeId", id}, {"name", id}, {"subs", subs}};
    }

    std::unique_ptr<treemodel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

QJsonObject created_notice(const char* id, const char* parent, int row) {
    return {{"fromSessionId", "other"},
            {"topicType", 6},
            {"action", 3},
            {"actionValue",
             QJsonObject{{"nodeId", id}, {"name", id}, {"higherId", parent}, {"equalOrder", row}}}};
}

TEST_F(MinutesModelTest, LoadsTheServerTreeWithEveryNodeKnownAndUnchanged) {
    m_model->load(VLTest::weekly_minutes());
    EXPECT_EQ(m_model->headerData(0, Qt::Horizontal).toString(), "Weekly");
    EXPECT_EQ(outline(), "A(B)");
    EXPECT_EQ(m_model->columnCount(), 2);
    EXPECT_EQ(m_model->columnCount(at({0})), 2);
    const QModelIndex extra = m_model->index(0, 1);
    EXPECT_FALSE(extra.data().isValid());
    EXPECT_EQ(m_model->flags(extra), Qt::NoItemFlags);
    EXPECT_TRUE(m_model->flags(at({0})) & Qt::ItemIsEditable);

    // Unchanged: the same names send nothing; known: a new name is a rename, not a creation.
    m_model->setData(at({0, 0}), "B");
    m_model->setHeaderData(0, Qt::Horizontal, "Weekly");
    EXPECT_TRUE(no_command());
    m_model->setData(at({0, 0}), "B2");
    EXPECT_EQ(next_command().value("command").toString(), "updateSummaryName");
}

TEST_F(MinutesModelTest, NamingANewTopicCreatesItOnceAndRenamesAfterwards) {
    const struct {
        int row;
        const char* before;
    } cases[] = {{0, ""}, {1, "a"}};
    for (const auto& c : cases) {
        m_model->load(VLTest::weekly_minutes());
        ASSERT_TRUE(m_model->insertRow(c.row));
        EXPECT_TRUE(no_command()) << "a new topic is sent at its naming";
        ASSERT_TRUE(m_model->setData(at({c.row}), "Agenda"));
        const QJsonObject create = next_command();
        EXPECT_EQ(create.value("command").toString(), "createSummary");
        const QJsonArray params = create.value("params").toArray();
        ASSERT_EQ(params.size(), 2);
        EXPECT_EQ(params[0].toString(), "S");
        const QJsonObject node = params[1].toObject();
        const QString id = node.value("nodeId").toString();
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(node, (QJsonObject{{"nodeId", id},
                                     {"mountMeetingNodeId", "N"},
                                     {"name", "Agenda"},
                                     {"parentNodeId", "r"},
                                     {"beforeNodeId", c.before},
                                     {"equalOrder", c.row}}));

        m_model->setData(at({c.row}), "Agenda");
        EXPECT_TRUE(no_command());
        m_model->setData(at({c.row}), "Plan");
        EXPECT_EQ(next_command().value("params").toArray(), (QJsonArray{"S", id, "Plan"}));
        // The server answers both, so that the next list replaces the outline.
        notice({{"fromSessionId", "S"},
                {"topicType", 6},
                {"action", 3},
                {"actionValue", QJsonObject{{"nodeId", id}}}});
        notice({{"fromSessionId", "S"}, {"topicType", 6}, {"action", 5}, {"topicId", id}});
    }
}

TEST_F(MinutesModelTest, AnUnnamedTopicAndItsRemovalSendNothing) {
    m_model->load(VLTest::weekly_minutes());
    ASSERT_TRUE(m_model->insertRow(0, at({0})));
    m_model->setData(at({0, 0}), "");
    ASSERT_TRUE(m_model->removeRow(0, at({0})));
    EXPECT_TRUE(no_command());
    EXPECT_EQ(outline(), "A(B)");
}

// The server deletes one topic per command and promotes its sub-topics: a subtree removed here
// leaves the server only with a delete for each of its topics.
TEST_F(MinutesModelTest, RemovingATopicWithSubTopicsSendsADeleteForEachTopicRemoved) {
    m_model->load(VLTest::weekly_minutes());
    ASSERT_TRUE(m_model->insertRow(1, at({0})));
    ASSERT_TRUE(m_model->removeRow(0));
    EXPECT_EQ(next_command(),
              (QJsonObject{{"command", "deleteSummary"}, {"params", QJsonArray{"S", "a"}}}));
    EXPECT_EQ(next_command(),
              (QJsonObject{{"command", "deleteSummary"}, {"params", QJsonArray{"S", "b"}}}));
    EXPECT_TRUE(no_command());
    EXPECT_EQ(outline(), "");
    EXPECT_FALSE(m_model->removeRow(0));
}

TEST_F(MinutesModelTest, MovingTwoTopicsSendsOneMoveEachChainedBehindTheOther) {
    m_model->load(
        {{"nodeId", "r"},
         {"subs", QJsonArray{topic("p", {topic("p0"), topic("p1"), topic("p2"), topic("p3")}),
                             topic("q", {topic("x"), topic("y")})}}});
    ASSERT_TRUE(m_model->moveRows(at({1}), 0, 2, at({0}), 3));
    EXPECT_EQ(outline(), "p(p0,p1,p2,x,y,p3),q");
    const QJsonObject first = next_command();
    EXPECT_EQ(first.value("command").toString(), "moveSummary");
    EXPECT_EQ(
        first.value("params").toArray()[1].toObject(),
        (QJsonObject{
            {"nodeId", "x"}, {"parentNodeId", "p"}, {"beforeNodeId", "p2"}, {"equalOrder", 3}}));
    EXPECT_EQ(
        next_command().value("params").toArray()[1].toObject(),
        (QJsonObject{
            {"nodeId", "y"}, {"parentNodeId", "p"}, {"beforeNodeId", "x"}, {"equalOrder", 4}}));
    EXPECT_TRUE(no_command());
}

TEST_F(MinutesModelTest, RemoteNoticesReplayTheEditorsRestructuring) {
    const QJsonObject tree{{"nodeId", "r"},
                           {"name", "Weekly"},
                           {"subs", QJsonArray{topic("a", {topic("a1"), topic("a2")}), topic("b"),
                                               topic("c"), topic("d")}}};
    const struct {
        const char* what;
        QJsonObject notice;
        const char* outline;
    } cases[] = {
        {"a deletion promotes the sub-topics in place",
         {{"action", 1}, {"topicId", "a"}},
         "a1,a2,b,c,d"},
        {"a move into the previous sibling moves the node alone",
         {{"action", 7},
          {"actionValue", QJsonObject{{"nodeId", "c"}, {"higherId", "b"}, {"equalOrder", 0}}}},
         "a(a1,a2),b(c),d"},
        {"an outdent adopts the following siblings first",
         {{"action", 7},
          {"actionValue", QJsonObject{{"nodeId", "a1"}, {"higherId", "r"}, {"equalOrder", 1}}}},
         "a,a1(a2),b,c,d"},
        {"a move into another than the previous sibling adopts too",
         {{"action", 7},
          {"actionValue", QJsonObject{{"nodeId", "c"}, {"higherId", "a"}, {"equalOrder", 2}}}},
         "a(a1,a2,c(d)),b"},
        {"a creation at -1 appends", created_notice("n", "a", -1), "a(a1,a2,n),b,c,d"},
        {"a creation past the end appends", created_notice("n", "r", 9), "a(a1,a2),b,c,d,n"},
        {"a creation at a row", created_notice("n", "r", 1), "a(a1,a2),n,b,c,d"},
        {"a creation without parent is ignored", created_notice("n", "", 0), "a(a1,a2),b,c,d"},
        {"a duplicate creation is ignored", created_notice("b", "r", 0), "a(a1,a2),b,c,d"},
        {"a rename", {{"action", 5}, {"topicId", "b"}, {"actionValue", "B"}}, "a(a1,a2),B,c,d"},
        {"an unknown node is ignored", {{"action", 1}, {"topicId", "zz"}}, "a(a1,a2),b,c,d"},
        {"a move below itself is ignored",
         {{"action", 7},
          {"actionValue", QJsonObject{{"nodeId", "a"}, {"higherId", "a1"}, {"equalOrder", 0}}}},
         "a(a1,a2),b,c,d"},
    };
    for (const auto& c : cases) {
        m_model->load(tree);
        QJsonObject msg = c.notice;
        msg["fromSessionId"] = "other";
        msg["topicType"] = 6;
        notice(msg);
        EXPECT_EQ(outline(), c.outline) << c.what;
    }
    EXPECT_TRUE(no_command());
}

TEST_F(MinutesModelTest, ARemoteRenameOfTheRootChangesTheHeaderSilently) {
    m_model->load(VLTest::weekly_minutes());
    QSignalSpy header(m_model.get(), &QAbstractItemModel::headerDataChanged);
    QSignalSpy data(m_model.get(), &QAbstractItemModel::dataChanged);
    notice({{"fromSessionId", "other"},
            {"topicType", 6},
            {"action", 5},
            {"topicId", "r"},
            {"actionValue", "Monthly"}});
    EXPECT_EQ(m_model->headerData(0, Qt::Horizontal).toString(), "Monthly");
    EXPECT_EQ(header.count(), 0);
    EXPECT_EQ(data.count(), 0);
}

// Another's refused edit changed nothing anywhere; an own refused rename, removal or move is
// undone without a list and told, and an own refused topic (its parent went meanwhile) is sent
// again where it now shows.
TEST_F(MinutesModelTest, OwnRefusalsAreUndoneAndToldAndARefusedTopicIsSentAgain) {
    m_model->load(VLTest::weekly_minutes());
    using refused_edit = treemodel::refused_edit;
    std::vector<std::pair<refused_edit, QString>> refused;
    QObject::connect(
        m_model.get(), &treemodel::edit_refused,
        [&](refused_edit what, const QString& text) { refused.emplace_back(what, text); });
    QSignalSpy lists(m_service.get(), &meeting_minutes_service::minutes_list_requested);
    for (int action : {2, 4, 6, 8})
        notice(
            {{"fromSessionId", "other"}, {"topicType", 6}, {"action", action}, {"topicId", "a"}});
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(outline(), "A(B)");

    const struct {
        std::function<void()> edit;
        const char* command;
        const char* shown;
        refused_edit what;
        const char* told;
    } cases[] = {
        {[&] { m_model->setData(m_model->index(0, 0), "A2"); }, "updateSummaryName", "A2(B)",
         refused_edit::rename, "A2"},
        {[&] { m_model->removeRow(0, m_model->index(0, 0)); }, "deleteSummary", "A",
         refused_edit::remove, "B"},
        {[&] { m_model->moveRow(m_model->index(0, 0), 0, {}, 1); }, "moveSummary", "A,B",
         refused_edit::move, "B"},
        {[&] { m_model->setHeaderData(0, Qt::Horizontal, "Monthly"); }, "updateSummaryName", "A(B)",
         refused_edit::subject, "Monthly"},
    };
    for (const auto& c : cases) {
        c.edit();
        const QJsonObject sent = next_command();
        ASSERT_EQ(sent.value("command").toString(), c.command);
        EXPECT_EQ(outline(), c.shown) << c.command;
        const QJsonArray params = sent.value("params").toArray();
        const QString id = params[1].isObject() ? params[1].toObject().value("nodeId").toString()
                                                : params[1].toString();
        const int action = QString(c.command) == "deleteSummary" ? 2
                           : QString(c.command) == "moveSummary" ? 8
                                                                 : 6;
        notice({{"fromSessionId", "S"}, {"topicType", 6}, {"action", action}, {"topicId", id}});
        EXPECT_EQ(outline(), "A(B)") << c.command;
        ASSERT_EQ(refused.size(), 1u) << c.command;
        EXPECT_EQ(refused[0].first, c.what) << c.command;
        EXPECT_EQ(refused[0].second, c.told) << c.command;
        refused.clear();
    }
    EXPECT_EQ(m_model->headerData(0, Qt::Horizontal).toString(), "Weekly");
    EXPECT_EQ(lists.count(), 0);

    ASSERT_TRUE(m_model->insertRow(1));
    m_model->setData(m_model->index(1, 0), "New");
    const QJsonObject created = next_command().value("params").toArray()[1].toObject();
    const QString id = created.value("nodeId").toString();
    notice({{"fromSessionId", "S"}, {"topicType", 6}, {"action", 4}, {"topicId", id}});
    const QJsonObject again = next_command().value("params").toArray()[1].toObject();
    EXPECT_EQ(again.value("nodeId").toString(), id);
    EXPECT_EQ(again.value("name").toString(), "New");
    EXPECT_EQ(again.value("equalOrder").toInt(), 1);
    EXPECT_TRUE(refused.empty());
}

TEST_F(MinutesModelTest, ANewSubjectCreatesTheRootOnceThenRenamesIt) {
    m_model->setHeaderData(0, Qt::Horizontal, "Weekly");
    const QJsonObject create = next_command().value("params").toArray()[1].toObject();
    EXPECT_EQ(create.value("parentNodeId").toString(), "");
    EXPECT_EQ(create.value("beforeNodeId").toString(), "");
    EXPECT_EQ(create.value("equalOrder").toInt(-1), 0);
    m_model->setHeaderData(0, Qt::Horizontal, "Monthly");
    EXPECT_EQ(next_command().value("command").toString(), "updateSummaryName");
}

}  // namespace

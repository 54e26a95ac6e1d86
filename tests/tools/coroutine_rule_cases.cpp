// Cases for tools/check_coroutine_rule.py: each line that breaks the rule carries an "expect:"
// note naming what the check reports there; every other line must pass. Never compiled.

QCoro::Task<> breaches()
{
    const auto a = co_await openApiAccountDialog(account, {.addMode = true}); // expect: braced initialiser
    const auto b = co_await searchAgentPackages(1, {}, true); // expect: braced initialiser
    const auto c = co_await run(std::move(request), [](int x) { return x; }); // expect: lambda
    const auto d = co_await run([=] { return 1; }); // expect: lambda
    const auto e = co_await sendIds(QJsonArray{1, 2}); // expect: constructed QJsonArray
    const auto f = co_await sendForm(QJsonObject()); // expect: constructed QJsonObject
    const auto g = co_await sendNames(QStringList() << name); // expect: constructed QStringList
    const auto h = co_await sendIds(QList<qint64>(ids.begin(), ids.end())); // expect: constructed QList
    const auto i = co_await sendIds(std::vector<int>(3)); // expect: constructed std::vector
    const auto j = co_await m_page->load(1) // expect: constructed QJsonObject
                       .then(QJsonObject{{QStringLiteral("id"), 1}});
    const auto k = co_await DialogLauncher::openSelectableListDialog( // expect: braced initialiser
        QStringLiteral("历史指令"), new EmptyStateView(QStringLiteral("暂无")),
        reply.records(QStringLiteral("script_list")), {.onDelete = &deleteHistoryEntry});
    if (!co_await confirm(QStringLiteral("删除"))) // expect: condition of if
        co_return;
    if (const bool ok = co_await confirm(name); ok) // expect: condition of if
        co_return;
    while (co_await nextPage()) // expect: condition of while
        ++pages;
    for (int n = 0; n < co_await count(); ++n) // expect: condition of for
        ++pages;
    switch (co_await pick()) { // expect: condition of switch
    default:
        break;
    }
    if (ready && (co_await check(id)).ok()) // expect: condition of if
        co_return;
    const int l = busy ? 0 : co_await count(); // expect: ternary
    use(flag ? co_await left() : right); // expect: ternary
}

QCoro::Task<> plain()
{
    const BackendReply reply = co_await saveHost(m_form);
    const auto n = co_await showDialog(new KeywordAddDialog(m_gid));
    const auto o = co_await confirm(QStringLiteral("删除 {名称} [1]?"), QString(), QStringLiteral("a ? b : c"));
    const auto p = co_await awaitWithBusy(this, m_grid->reset());
    const auto q = co_await load(rows[0], items.at(2), std::nullopt, 25ms);
    const auto r = co_await QCoro::sleepFor(std::chrono::milliseconds(25));
    const auto s = co_await search(a > b ? 1 : 2, R"({"x":[1]})");
    const auto t = co_await send(QJsonObject::fromVariantMap(map), QPointer<QWidget>(this), '{', 1'000);
    const bool u = co_await keepSessionToken(reply.text(kAccessToken));
    co_await showConfirmDialog(this, std::move(options));
    co_return co_await m_panel->load();
    // co_await run({1}); a comment: not code
    /* if (co_await x) */
    const QString v = "co_await f({1})";
    if (ready) {
        const auto w = co_await check(id);
    }
    const bool x = std::any_of(list.begin(), list.end(), [](int y) { return y ? 1 : 0; });
    auto task = run([] { return 1; });
    const auto y = co_await std::move(task);
    const auto z = co_await (fast ? quick() : slow());
}

struct Awaitable
{
    Awaiter operator co_await() const { return Awaiter(m_state); }
};

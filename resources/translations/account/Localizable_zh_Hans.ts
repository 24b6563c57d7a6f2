<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Localizable</name>
    <message>
        <source>欢迎回来</source>
        <translation>欢迎回来</translation>
    </message>
    <message>
        <source>登录成功</source>
        <translation>登录成功</translation>
    </message>
    <message>
        <source>确认登录</source>
        <translation>确认登录</translation>
    </message>
    <message>
        <source>要以 %1 登录吗？</source>
        <translation>要以 %1 登录吗？</translation>
    </message>
    <message>
        <source>sign_in_link_from_outside</source>
        <translation>浏览器或其他程序中的一个链接要让你登录这个账户。只有在你刚刚亲自登录时才继续。</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>个人资料</source>
        <translation>个人资料</translation>
    </message>
</context>
</TS>

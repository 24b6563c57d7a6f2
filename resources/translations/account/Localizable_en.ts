<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message>
        <source>欢迎回来</source>
        <translation>Welcome back</translation>
    </message>
    <message>
        <source>登录成功</source>
        <translation>Signed in</translation>
    </message>
    <message>
        <source>确认登录</source>
        <translation>Confirm Sign-In</translation>
    </message>
    <message>
        <source>要以 %1 登录吗？</source>
        <translation>Sign in as %1?</translation>
    </message>
    <message>
        <source>sign_in_link_from_outside</source>
        <translation>A link from your browser or another program wants to sign you in to this account. Continue only if you have just signed in yourself.</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>个人资料</source>
        <translation>Profile</translation>
    </message>
</context>
</TS>

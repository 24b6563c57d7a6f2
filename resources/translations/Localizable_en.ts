<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message>
        <source>color_scheme_system</source>
        <translation>System</translation>
    </message>
    <message>
        <source>color_scheme_dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>color_scheme_light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>lan_zhs</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>lan_en</source>
        <translation>English</translation>
    </message>
    <message>
        <source>settings_language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>settings_appearance</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>上拉加载更多</source>
        <translation>Pull up to load more</translation>
    </message>
    <message>
        <source>已加载全部</source>
        <translation>Everything is loaded</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>分享</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>请输入内容</source>
        <translation>Enter text</translation>
    </message>
    <message>
        <source>请输入名称</source>
        <translation>Enter a name</translation>
    </message>
    <message>
        <source>处理中</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
</context>
</TS>

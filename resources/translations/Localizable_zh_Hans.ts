<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Localizable</name>
    <message>
        <source>color_scheme_system</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>color_scheme_dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>color_scheme_light</source>
        <translation>浅色</translation>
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
        <translation>语言</translation>
    </message>
    <message>
        <source>settings_appearance</source>
        <translation>外观</translation>
    </message>
</context>
</TS>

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
</context>
</TS>

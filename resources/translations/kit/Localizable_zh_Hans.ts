<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Localizable</name>
    <message>
        <source>前</source>
        <translation>前</translation>
    </message>
    <message>
        <source>后</source>
        <translation>后</translation>
    </message>
    <message>
        <source>dev_mode_str</source>
        <translation>开发者模式已开启</translation>
    </message>
    <message>
        <source>debug_env_str</source>
        <translation>测试环境</translation>
    </message>
</context>
</TS>

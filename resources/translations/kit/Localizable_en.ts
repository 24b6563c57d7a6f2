<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message>
        <source>前</source>
        <translation>ago</translation>
    </message>
    <message>
        <source>后</source>
        <translation>from now</translation>
    </message>
    <message>
        <source>dev_mode_str</source>
        <translation>Developer mode is on</translation>
    </message>
    <message>
        <source>debug_env_str</source>
        <translation>Debug environment</translation>
    </message>
</context>
</TS>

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
    <message>
        <source>点击登录</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>昵称</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>邀请人数</source>
        <translation>Invited</translation>
    </message>
    <message>
        <source>修改资料</source>
        <translation>Edit Profile</translation>
    </message>
    <message>
        <source>请输入用户名</source>
        <translation>Enter a user name</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>ID为空</source>
        <translation>No user ID</translation>
    </message>
    <message>
        <source>uploading</source>
        <translation>Uploading…</translation>
    </message>
    <message>
        <source>更新成功</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>出现错误</source>
        <translation>Something went wrong</translation>
    </message>
    <message>
        <source>不存在图片</source>
        <translation>The picture cannot be read</translation>
    </message>
    <message>
        <source>相册发生错误</source>
        <translation>The picture could not be chosen</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>可用额度</source>
        <translation>Credits</translation>
    </message>
    <message>
        <source>邀请链接</source>
        <translation>Invite Link</translation>
    </message>
    <message>
        <source>邀请奖励</source>
        <translation>Invite Bonus</translation>
    </message>
    <message>
        <source>返现奖励</source>
        <translation>Cashback</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Sign Out</translation>
    </message>
    <message>
        <source>暂无邀请码</source>
        <translation>No invitation code yet</translation>
    </message>
    <message>
        <source>文件不在本机上</source>
        <translation>The file is not on this computer.</translation>
    </message>
    <message>
        <source>图片文件</source>
        <translation>Images</translation>
    </message>
</context>
</TS>
